#include "base/numeric.h"

#include <cstdio>
#include <cstdlib>

namespace game {

double segDist(double x, double z, double ax, double az, double bx, double bz) {
  const double dx = bx - ax, dz = bz - az;
  const double lengthSq = dx * dx + dz * dz;
  double t = 0;
  if (lengthSq > 0) t = clamp(((x - ax) * dx + (z - az) * dz) / lengthSq, 0, 1);
  return math::hypot(ax + dx * t - x, az + dz * t - z);
}

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

std::string toFixed(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (std::fabs(value) >= 1e21) {
    char big[64];
    std::snprintf(big, sizeof big, "%.17g", value);
    return big;
  }
  // The browser rounds the exact binary value half away from zero; printf rounds
  // the exact value to nearest-even, which only differs on exact ties.
  if (value == 0) value = 0;  // negative zero prints without a sign, small negatives keep it
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", digits + 30, value);
  std::string exact(buf);
  const std::size_t dot = exact.find('.');
  std::string kept = exact.substr(0, dot + (digits > 0 ? digits + 1 : 0));
  const char next = exact[dot + digits + 1];
  if (next >= '5') {
    // Round the kept digits up by one unit in the last place, away from zero.
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[i] == '.' || kept[i] == '-') continue;
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
    }
    if (i < 0) {  // every digit carried: 9.99 -> 10.00
      const bool negative = kept[0] == '-';
      kept = std::string(negative ? "-1" : "1") + kept.substr(negative ? 1 : 0);
    }
  }
  return kept;
}

}  // namespace game

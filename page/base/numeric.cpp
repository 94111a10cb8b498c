#include "base/numeric.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace game {

namespace {
// The nearest point of the segment to (x, z), as offsets from (x, z).
void segGap(double x, double z, double ax, double az, double bx, double bz, double& gx,
            double& gz) {
  const double dx = bx - ax, dz = bz - az;
  const double lengthSq = dx * dx + dz * dz;
  double t = 0;
  if (lengthSq > 0) t = clamp(((x - ax) * dx + (z - az) * dz) / lengthSq, 0, 1);
  gx = ax + dx * t - x;
  gz = az + dz * t - z;
}
}  // namespace

double segDist(double x, double z, double ax, double az, double bx, double bz) {
  double gx = 0, gz = 0;
  segGap(x, z, ax, az, bx, bz, gx, gz);
  return math::hypot(gx, gz);
}

bool segFartherThan(double x, double z, double ax, double az, double bx, double bz, double r) {
  double gx = 0, gz = 0;
  segGap(x, z, ax, az, bx, bz, gx, gz);
  return gx * gx + gz * gz > r * r;
}

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  // The fewest significant digits that read back as the same number...
  char buf[40];
  int precision = 1;
  for (; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string text(buf);
  const std::string sign = value < 0 ? "-" : "";
  const std::size_t e = text.find('e');
  std::string digits = text.substr(sign.size(), e - sign.size());
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int k = static_cast<int>(digits.size());
  const int n = std::atoi(text.c_str() + e + 1) + 1;  // the decimal point sits after n digits
  // ...laid out as the browser writes numbers: plain from 1e-6 up to 1e21.
  if (k <= n && n <= 21) return sign + digits + std::string(n - k, '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return sign + "0." + std::string(-n, '0') + digits;
  const std::string mantissa = k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  return sign + mantissa + "e" + (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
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

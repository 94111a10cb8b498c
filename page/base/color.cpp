#include "base/color.h"

#include <cmath>
#include <cstdio>

#include "base/numeric.h"

namespace game {

namespace {
uint8_t channel(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
}  // namespace

// The alpha in thousandths, exactly as the browser's toFixed(3) rounds it.
int alphaThousandths(double alpha) {
  const double a = clamp(std::isnan(alpha) ? 0 : alpha, 0, 1);
  // The product is within a few units of 1e-13 of the exact value: unless it
  // lies that close to a half, rounding it gives the same thousandth. Fading
  // colours ask this hundreds of times a frame, and the exact text is slow.
  const double y = a * 1000;
  if (std::fabs(y - std::floor(y) - .5) > 1e-9) return static_cast<int>(std::floor(y + .5));
  // Near a tie only the exact binary value decides: take the browser's text.
  int thousandths = 0;
  for (char ch : toFixed(a, 3))
    if (ch >= '0' && ch <= '9') thousandths = thousandths * 10 + (ch - '0');
  return thousandths;
}

Color rgba(int r, int g, int b, double alpha) {
  const int thousandths = alphaThousandths(alpha);
  const uint32_t rgb = (uint32_t{channel(r)} << 16) | (uint32_t{channel(g)} << 8) | channel(b);
  return Color{rgb, static_cast<uint16_t>(thousandths), Color::Form::Rgba};
}

std::string cssColor(const Color& c) {
  char out[40];
  switch (c.form) {
    case Color::Form::Hex:
      std::snprintf(out, sizeof out, "#%06x", c.rgb);
      break;
    case Color::Form::HexAlpha:
      std::snprintf(out, sizeof out, "#%06x%02x", c.rgb, c.alpha & 0xFF);
      break;
    case Color::Form::Rgba:
      std::snprintf(out, sizeof out, "rgba(%d,%d,%d,%d.%03d)", c.red(), c.green(), c.blue(),
                    c.alpha / 1000, c.alpha % 1000);
      break;
  }
  return out;
}

Color mixColor(const Color& a, const Color& b, double t) {
  const auto mix = [t](int x, int y) {
    return static_cast<uint32_t>(clamp(roundHalfUp(x * (1 - t) + y * t), 0, 255));
  };
  return hex((mix(a.red(), b.red()) << 16) | (mix(a.green(), b.green()) << 8) |
             mix(a.blue(), b.blue()));
}

}  // namespace game

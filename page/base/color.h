// Colours as packed values: compared and mixed as integers, and turned into CSS
// text only where a draw list interns them, once per colour per frame.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct Color {
  enum class Form : uint8_t { Hex, HexAlpha, Rgba };
  uint32_t rgb = 0;       // 0xRRGGBB
  uint16_t alpha = 1000;  // thousandths; HexAlpha keeps its byte here
  Form form = Form::Hex;

  // A key that tells every distinct colour text apart.
  uint64_t key() const {
    return (static_cast<uint64_t>(form) << 40) | (static_cast<uint64_t>(alpha) << 24) | rgb;
  }
  friend bool operator==(const Color& a, const Color& b) { return a.key() == b.key(); }
  friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

  uint8_t red() const { return static_cast<uint8_t>(rgb >> 16); }
  uint8_t green() const { return static_cast<uint8_t>(rgb >> 8); }
  uint8_t blue() const { return static_cast<uint8_t>(rgb); }
};

// "#rrggbb".
constexpr Color hex(uint32_t rgb) {
  return Color{rgb & 0xFFFFFFu, 1000, Color::Form::Hex};
}
// "#rrggbbaa".
constexpr Color hexAlpha(uint32_t rgb, uint8_t alphaByte) {
  return Color{rgb & 0xFFFFFFu, alphaByte, Color::Form::HexAlpha};
}
// "rgba(r,g,b,a)" with the alpha clamped to [0, 1] and written with three
// decimals, rounded as the browser's toFixed rounds.
Color rgba(int r, int g, int b, double alpha);
// Its alpha in thousandths: toFixed(alpha, 3) read as a whole number.
int alphaThousandths(double alpha);

// The CSS text of a colour.
std::string cssColor(const Color& c);

// The colour t of the way from a to b, each channel rounded half up; the alpha
// of a is kept out (the result is opaque "#rrggbb").
Color mixColor(const Color& a, const Color& b, double t);

}  // namespace game

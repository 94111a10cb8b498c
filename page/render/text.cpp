/*
 * Puts one line of monospace text on a draw list, setting font and fill colour before the string
 * since the fill uses whatever was set last.
 */
#include "render/text.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/numeric.h"

namespace game {

namespace {
std::string monospaceFont(double size) {
  return numberText(size) + "px monospace";
}

}  // namespace

void text(DrawList& d, std::string_view s, double x, double y, double size, TextAlign align,
          Color color) {
  d.font(monospaceFont(size));
  d.fillStyle(color);
  d.fillText(s, x, y, std::numeric_limits<double>::quiet_NaN(), align);
}

void fittedText(DrawList& d, std::string_view s, double x, double y, double size, Color color,
                double maxWidth, TextAlign align) {
  d.font(monospaceFont(size));
  d.fillStyle(color);
  // fmax also turns a NaN width into 1, so a number is passed here in every case.
  d.fillText(s, x, y, std::fmax(1, maxWidth), align);
}

}  // namespace game

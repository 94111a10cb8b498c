#include "render/text.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/numeric.h"
#include "game/game.h"
#include "render/lines.h"

namespace game {

namespace {
std::string monospaceFont(double size) {
  return numberText(size) + "px monospace";
}

}  // namespace

void text(DrawList& d, std::string_view s, double x, double y, double size, TextAlign align,
          std::string_view colour) {
  d.font(monospaceFont(size));
  d.textAlign(align);
  d.fillStyle(colour);
  d.fillText(s, x, y, std::numeric_limits<double>::quiet_NaN());
}

void text(Game& g, std::string_view s, double x, double y, double size, TextAlign align,
          std::string_view colour) {
  flushLines(g);
  text(g.combat, s, x, y, size, align, colour);
}

void fittedText(DrawList& d, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align) {
  d.font(monospaceFont(size));
  d.textAlign(align);
  d.fillStyle(colour);
  d.fillText(s, x, y, std::fmax(1, maxWidth));
}

void fittedText(Game& g, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align) {
  flushLines(g);
  fittedText(g.combat, s, x, y, size, colour, maxWidth, align);
}

}  // namespace game

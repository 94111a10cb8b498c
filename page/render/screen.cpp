/*
 * Draws flat shapes straight in view pixels and leaves the colour and line width it sets on the
 * draw list, since neither function saves or restores them.
 */
#include "render/screen.h"

#include "game/game.h"

namespace game {

void fillScreen(Game& g, Color color) {
  g.frame.combat.fillStyle(color);
  g.frame.combat.fillRect(0, 0, g.page.W, g.page.H);
}

void screenPolyline(DrawList& d, std::initializer_list<ScreenPoint> points, Color color) {
  d.beginPath();
  bool first = true;
  for (const ScreenPoint& p : points) {
    if (first)
      d.moveTo(p.x, p.y);
    else
      d.lineTo(p.x, p.y);
    first = false;
  }
  d.strokeStyle(color);
  d.lineWidth(1);
  d.stroke();
}

}  // namespace game

#include "frontend/sticks.h"

#include <cmath>

#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double FULL_TRAVEL = 0.35;  // of the stick's height, from its centre
constexpr double DEAD_ZONE = 0.09;

bool owns(const Game& g, int track, const PageEvent& e) {
  return g.input.stickOwners[track] == pointerId(e.flags);
}

void release(Game& g, int track) {
  g.input.stickOwners[track].reset();
  g.input.sticks[track] = 0;
}
}  // namespace

double stickValue(double y, double height) {
  if (!(height > 0) || !std::isfinite(y)) return 0;
  const double v = clamp((height / 2 - y) / (height * FULL_TRAVEL), -1, 1);
  return std::fabs(v) < DEAD_ZONE ? 0 : v;
}

Response stickPointer(Game& g, int track, const PageEvent& e) {
  Response r;
  if (e.type == "pointerdown") {
    // One finger per stick; a stick is not grabbed while nothing may be driven.
    if (g.input.stickOwners[track] || !canFire(g)) return r;
    measureSticks(g);
    g.input.stickOwners[track] = pointerId(e.flags);
    g.input.sticks[track] = stickValue(e.y, g.page.console.stickHeight[track]);
    r.handled = true;  // no text selection or scrolling, and the stick captures the pointer
  } else if (e.type == "pointermove") {
    if (!owns(g, track, e)) return r;
    g.input.sticks[track] = stickValue(e.y, g.page.console.stickHeight[track]);
  } else if (e.type == "pointerup" || e.type == "pointercancel" || e.type == "lostpointercapture") {
    if (!owns(g, track, e)) return r;
    release(g, track);
  } else {
    return r;
  }
  showControls(g);
  return r;
}

}  // namespace game

/*
 * Holds the camera's side of the combat view: focal length, the cached View and the projection to
 * pixels. camera goes through frameView, which rebuilds the cached View when its source has
 * changed, and project then turns the camera-space point into a screen position.
 */
#include "render/view.h"

#include <cmath>

#include "base/math.h"
#include "game/game.h"
#include "world/terrain.h"

namespace game {

double opticalZoom(const Game& g) {
  if (g.run.replayCam) return 1;
  return g.page.mode == Mode::Play ? g.sector.zoomValue : 1;
}

double focal(const Game& g) {
  // At 1280 × 720 and zoom 1 this is min(998.4, 828) = 828 pixels.
  return std::fmin(g.page.W * .78, g.page.H * 1.15) * opticalZoom(g);
}

View::View(const Game& g) : replay(g.run.replayCam.has_value()) {
  if (replay) {
    const ReplayCam& c = *g.run.replayCam;
    x = c.x, y = c.y, z = c.z, heading = c.a, pitch = c.pitch;
    cp = math::cos(c.pitch), sp = math::sin(c.pitch);
  } else {
    x = g.sector.p.x, z = g.sector.p.z, lift = g.sector.p.lift, heading = g.sector.p.a;
  }
  si = math::sin(heading), co = math::cos(heading);
}

// Compares what the constructor copied, so a source field added there must be added here too or
// the cache goes stale.
bool View::matches(const Game& g) const {
  if (replay != g.run.replayCam.has_value()) return false;
  if (replay) {
    const ReplayCam& c = *g.run.replayCam;
    return x == c.x && y == c.y && z == c.z && heading == c.a && pitch == c.pitch;
  }
  const Player& p = g.sector.p;
  return x == p.x && z == p.z && lift == p.lift && heading == p.a;
}

const View& frameView(Game& g) {
  if (!g.frame.view.matches(g)) g.frame.view = View(g);
  return g.frame.view;
}

Vec3 camera(Game& g, double x, double y, double z) {
  return frameView(g)({x, y, z});
}

ScreenPoint project(const Game& g, const Vec3& c) {
  const double f = focal(g);
  // Divides by depth, so c.z must not be zero.
  return {g.page.W / 2 + c.x * f / c.z, g.page.H * HORIZON_ROW - c.y * f / c.z};
}

Placement onGround(const Game& g, double x, double z, double a) {
  return {x, z, a, groundHeight(g, x, z)};
}

}  // namespace game

#include "render/view.h"

#include <cmath>

#include "game/game.h"
#include "world/terrain.h"

namespace game {

double opticalZoom(const Game& g) {
  if (g.replayCam) return 1;
  return g.mode == Mode::Play ? g.zoomValue : 1;
}

double focal(const Game& g) {
  return std::fmin(g.W * .78, g.H * 1.15) * opticalZoom(g);
}

View::View(const Game& g) : replay(g.replayCam.has_value()) {
  if (replay) {
    const ReplayCam& c = *g.replayCam;
    x = c.x, y = c.y, z = c.z;
    si = std::sin(c.a), co = std::cos(c.a);
    cp = std::cos(c.pitch), sp = std::sin(c.pitch);
  } else {
    x = g.p.x, z = g.p.z, lift = g.p.lift;
    si = std::sin(g.p.a), co = std::cos(g.p.a);
  }
}

Vec3 View::operator()(const Vec3& p) const {
  const double dx = p.x - x, dz = p.z - z;
  if (replay) {
    const double dy = p.y - y, f = dx * si + dz * co;
    return {dx * co - dz * si, dy * cp + f * sp, f * cp - dy * sp};
  }
  return {dx * co - dz * si, p.y - EYE_HEIGHT - lift, dx * si + dz * co};
}

Vec3 camera(const Game& g, double x, double y, double z) {
  return View(g)({x, y, z});
}

ScreenPoint project(const Game& g, const Vec3& c) {
  const double f = focal(g);
  return {g.W / 2 + c.x * f / c.z, g.H * HORIZON_ROW - c.y * f / c.z};
}

Placement onGround(const Game& g, double x, double z, double a) {
  return {x, z, a, groundHeight(g, x, z)};
}

}  // namespace game

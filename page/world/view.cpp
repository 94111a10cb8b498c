/*
 * Turns the player's or the replay camera's position into a view, keeps that view for the frame
 * and projects points through it. A world point passes through camera, which uses the view from
 * frameView, and then through project, which applies the focal length.
 */
#include "world/view.h"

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
  // The tighter side limits the focal length: at 1600 by 900 the choices are 1248 and 1035, so
  // height decides.
  return std::fmin(g.page.W * .78, g.page.H * 1.15) * opticalZoom(g);
}

// The player's view sets no y or pitch and the replay's sets no lift; those fields keep the
// defaults of View.
View viewOf(const Game& g) {
  View v;
  v.replay = g.run.replayCam.has_value();
  if (v.replay) {
    const ReplayCam& c = *g.run.replayCam;
    v.x = c.x, v.y = c.y, v.z = c.z, v.heading = c.a, v.pitch = c.pitch;
    v.cp = math::cos(c.pitch), v.sp = math::sin(c.pitch);
  } else {
    const Player& p = g.sector.p;
    v.x = p.x, v.z = p.z, v.lift = p.lift, v.heading = p.a;
  }
  v.si = math::sin(v.heading), v.co = math::cos(v.heading);
  return v;
}

namespace {
// True when g's eye is still the one v was taken from.
bool sameEye(const View& v, const Game& g) {
  if (v.replay != g.run.replayCam.has_value()) return false;
  if (v.replay) {
    const ReplayCam& c = *g.run.replayCam;
    return v.x == c.x && v.y == c.y && v.z == c.z && v.heading == c.a && v.pitch == c.pitch;
  }
  const Player& p = g.sector.p;
  return v.x == p.x && v.z == p.z && v.lift == p.lift && v.heading == p.a;
}
}  // namespace

// The reference points at the stored view, which a later call overwrites once the eye has moved.
const View& frameView(Game& g) {
  if (!sameEye(g.frame.view, g)) g.frame.view = viewOf(g);
  return g.frame.view;
}

Vec3 camera(Game& g, double x, double y, double z) {
  return frameView(g)({x, y, z});
}

ScreenPoint project(const Game& g, const Vec3& c) {
  const double f = focal(g);
  // Screen rows grow downwards, hence the minus. With f = 1000, a point 1 m up at depth 20 lies 50
  // pixels above the horizon row.
  return {g.page.W / 2 + c.x * f / c.z, g.page.H * HORIZON_ROW - c.y * f / c.z};
}

Placement onGround(const Game& g, double x, double z, double a) {
  return {x, z, a, groundHeight(g, x, z)};
}

}  // namespace game

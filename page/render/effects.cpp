/*
 * Draws the short-lived effects in g.sector.fx, choosing a picture for each: a star on the screen
 * for a shield spark, a tumbling wireframe for a piece with a model, and a short streak for the
 * rest. Position, spin and remaining life are read from the effect and not changed here.
 */
#include "render/effects.h"

#include <cmath>
#include <string>

#include "base/color.h"
#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/lines.h"
#include "world/view.h"

namespace game {

namespace {
constexpr int SHIELD_SPARK_SPOKES = 8;
}  // namespace

void debris(Game& g, const Effect& q) {
  if (!q.model) return;
  Color color;
  double width = 1.25;
  if (q.kind == EffectKind::BeaconShard) {
    // Full strength until the last second of life, then a linear fade. Shell shards below hold out
    // until the last third of a second: at ttl = .2 their alpha is .6.
    color = rgba(255, 74, 78, std::fmin(1, q.ttl));
  } else if (q.kind == EffectKind::ShellShard) {
    color = rgba(233, 255, 178, std::fmin(1, 3 * q.ttl));
    width = 1.5;
  } else {
    color = rgba(155, 255, 162, std::fmin(1, q.ttl));
  }
  const double sx = math::sin(q.rx), cx = math::cos(q.rx);
  const double sy = math::sin(q.ry), cy = math::cos(q.ry);
  const double sz = math::sin(q.rz), cz = math::cos(q.rz);
  // Turns a model point about x, then y, then z, and only then moves it to the effect's position.
  // Changing the order changes the tumble.
  const auto turn = [&](Vec3 v) {
    v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    v = {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
    v = {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
    return Vec3{q.x + v.x, q.y + v.y, q.z + v.z};
  };
  const Mesh& m = *q.model;
  for (const Edge& e : *m.e) line3(g, turn(m.v[e[0]]), turn(m.v[e[1]]), color, width);
}

void drawShieldSpark(Game& g, const Effect& q) {
  const Vec3 c = camera(g, q.x, q.y, q.z);
  // Also protects the radius below, which divides by this depth.
  if (c.z < NEAR_PLANE) return;
  const ScreenPoint at = project(g, c);
  // The star opens up as the spark fades.
  const double r = clamp(focal(g) / c.z * (.4 + (SHIELD_SPARK_LIFE - q.ttl) * 3), 3, 25);
  DrawList& d = g.frame.combat;
  d.beginPath();
  for (int i = 0; i < SHIELD_SPARK_SPOKES; ++i) {
    const double a = i * TAU / SHIELD_SPARK_SPOKES;
    d.moveTo(at.x + math::cos(a) * .35 * r, at.y + math::sin(a) * .35 * r);
    d.lineTo(at.x + math::cos(a) * r, at.y + math::sin(a) * r);
  }
  d.strokeStyle(rgba(222, 255, 170, clamp(q.ttl / SHIELD_SPARK_LIFE, 0, 1)));
  d.lineWidth(1.5);
  d.stroke();
}

void drawEffects(Game& g) {
  for (const Effect& q : g.sector.fx) {
    // Tested before the model, so a shield spark is drawn as a star even if it carries one.
    if (q.kind == EffectKind::ShieldSpark) {
      drawShieldSpark(g, q);
      continue;
    }
    if (q.model) {
      debris(g, q);
      continue;
    }
    // The tail lies .035 s of horizontal travel behind the head, .7 for a speed of 20. Its drop is
    // a fixed .22, whatever the vertical speed.
    line3(g, {q.x, q.y, q.z}, {q.x - .035 * q.vx, q.y - .22, q.z - .035 * q.vz},
          q.kind == EffectKind::BeaconShard ? hex(0xff5a60) : hex(0xd2ffb0), 1.5);
  }
}

}  // namespace game

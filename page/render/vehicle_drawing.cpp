/*
 * Draws enemy vehicles as wire meshes plus animated lines. drawFoe looks up the vehicle's class
 * and branches on its shape: walkers and hovercraft get a ground placement and extra strokes, the
 * rest are drawn from their parts alone. The animation is computed afresh from the run clock or
 * the foe's gait on each call, so drawing changes no foe.
 */
#include "render/vehicle_drawing.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "render/lines.h"

namespace game {

namespace {

void drawHover(Game& g, const Foe& o, const VehicleClass& cls) {
  Placement at = onGround(g, o.x, o.z, o.a);
  // The spawn value shifts the phase, so hovercraft with different values do not bob in step.
  at.base += .12 * math::sin(5 * g.run.clock + o.spawned);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, at, cls.scale, cls.color);
  // The skirt spray sits on the flat ground plane, not on the terrain.
  for (int i = 0; i < 8; ++i) {
    const double angle = i * TAU / 8 + .6 * g.run.clock;
    const Vec3 from{o.x + math::sin(angle) * .65 * o.r, .05, o.z + math::cos(angle) * .65 * o.r};
    // The outer end sits .3 rad further round than the inner one, which slants the eight strokes
    // into a swirl.
    const Vec3 to{o.x + math::sin(angle + .3) * o.r, .05, o.z + math::cos(angle + .3) * o.r};
    line3(g, from, to, hex(0x438d6f), 1);
  }
}

}  // namespace

const Model& tankPartsFor(const Foe& o) {
  return o.parts;
}

void drawFoe(Game& g, const Foe& o) {
  const VehicleClass& cls = classFor(o.cls);
  if (cls.shape == VehicleShape::Walker) return drawWalker(g, o);
  if (cls.shape == VehicleShape::Hover) return drawHover(g, o, cls);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, o, cls.scale, cls.color);
}

void drawWalker(Game& g, const Foe& o) {
  const VehicleClass& cls = classFor(o.cls);
  const Placement at = onGround(g, o.x, o.z, o.a);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, at, cls.scale, cls.color);
  const double si = math::sin(o.a), co = math::cos(o.a);
  // Right of the heading (si, co) on the ground; shifts along it are in world units, not
  // multiplied by cls.scale.
  const Vec3 right{co, 0, -si};
  const auto place = [&](const Vec3& v) { return placePoint(at, cls.scale, si, co, v); };
  const auto shifted = [&](const Vec3& p, double by) {
    return Vec3{p.x + right.x * by, p.y, p.z + right.z * by};
  };
  for (double s : {-1.0, 1.0})
    for (double f : {-1.0, 1.0}) {
      // Diagonally opposite legs share a phase.
      const double q = s == f ? o.gait : o.gait + PI;
      const double swing = .65 * math::sin(q);
      // Clipping at zero keeps the foot down for half the cycle: at gait 0 the s == f legs are
      // lifted .45 while the other pair, at PI, has lift 0.
      const double lift = .45 * std::max(0.0, math::cos(q));
      const Vec3 hip = place({.92 * s, 2.95, .82 * f});
      const Vec3 knee = place({1.65 * s, 1.5, .95 * f + .5 * swing});
      const Vec3 foot = place({1.4 * s, .15 + lift, 1.15 * f + swing});
      for (double side : {-.16, .16}) {
        line3(g, shifted(hip, side), shifted(knee, side), cls.color, 1.65);
        line3(g, shifted(knee, side), shifted(foot, side), cls.color, 1.65);
      }
      line3(g, hip, knee, hex(0xfff0c4), 1);
      line3(g, knee, foot, hex(0xfff0c4), 1);
      line3(g, foot, place({1.4 * s, .12 + lift, 1.15 * f + swing + .45}), cls.color, 2);
    }
}

}  // namespace game

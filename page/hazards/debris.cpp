/*
 * Builds d.count loose Effect pieces at one point, alternating pyramids and rocks, and appends
 * them to the sector's effect list with random velocity, spin and lifetime.
 */
#include "hazards/debris.h"

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "game/game.h"
#include "game/random.h"
#include "world/models.h"

namespace game {

namespace {
constexpr double LIFE_MIN = 3, LIFE_MAX = 6;
}

void throwDebris(Game& g, double x, double y, double z, const DebrisThrow& d) {
  for (int i = 0; i < d.count; ++i) {
    Effect q;
    if (i % 2 == 1) {
      q.model = rockMesh(g);
    } else {
      const double base = rand(g, d.baseMin, d.baseMax);
      const double height = rand(g, d.heightMin, d.heightMax);
      q.model = pyramid(base, height);
    }
    q.x = x;
    q.y = y;
    q.z = z;
    const double a = rand(g, 0, TAU);
    // The two axes draw separate speeds, so a piece can stray from bearing a: at 45 degrees with 3
    // and 14 it moves about 2.1 by 9.9, some 12 degrees off the z axis.
    const double sx = rand(g, d.speedMin, d.speedMax);
    const double sz = rand(g, d.speedMin, d.speedMax);
    q.vx = math::sin(a) * sx;
    q.vz = math::cos(a) * sz;
    q.vy = rand(g, 1, d.riseMax);
    q.rx = rand(g, 0, TAU);
    q.ry = d.turnedAlongFlight ? a : rand(g, 0, TAU);
    q.wx = rand(g, -d.spin, d.spin);
    q.wy = rand(g, -d.spin, d.spin);
    q.wz = rand(g, -d.spin, d.spin);
    q.radius = d.radius;
    q.ttl = rand(g, LIFE_MIN, LIFE_MAX);
    g.sector.fx.push_back(q);
  }
}

}  // namespace game

#include "render/effects.h"

#include <cmath>
#include <string>

#include "base/numeric.h"
#include "game/game.h"
#include "render/lines.h"

namespace game {

namespace {

std::string rgba(int r, int g, int b, double alpha) {
  return "rgba(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
         toFixed(clamp(alpha, 0, 1), 3) + ")";
}

}  // namespace

void debris(Game& g, const Effect& q) {
  if (!q.model) return;
  std::string colour;
  double width = 1.25;
  if (q.beaconRed) {
    colour = rgba(255, 74, 78, std::fmin(1, q.ttl));
  } else if (q.shellShard) {
    colour = rgba(233, 255, 178, std::fmin(1, 3 * q.ttl));
    width = 1.5;
  } else {
    colour = rgba(155, 255, 162, std::fmin(1, q.ttl));
  }
  const double sx = std::sin(q.rx), cx = std::cos(q.rx);
  const double sy = std::sin(q.ry), cy = std::cos(q.ry);
  const double sz = std::sin(q.rz), cz = std::cos(q.rz);
  const auto turn = [&](Vec3 v) {
    v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    v = {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
    v = {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
    return Vec3{q.x + v.x, q.y + v.y, q.z + v.z};
  };
  const Mesh& m = *q.model;
  for (const Edge& e : *m.e) line3(g, turn(m.v[e[0]]), turn(m.v[e[1]]), colour, width);
}

void drawEffects(Game& g) {
  for (const Effect& q : g.fx) {
    if (q.shieldSpark) continue;  // drawn by the shield sparks' own module once it exists
    if (q.model) {
      debris(g, q);
      continue;
    }
    line3(g, {q.x, q.y, q.z}, {q.x - .035 * q.vx, q.y - .22, q.z - .035 * q.vz},
          q.beaconRed ? "#ff5a60" : "#d2ffb0", 1.5);
  }
}

}  // namespace game

#include "combat/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

std::optional<Cylinder> featureShapeSpec(const Feature& f) {
  // Radius and height of each kind at size 1, in FeatureKind order.
  static constexpr Cylinder table[] = {
      {2.4, 5.0},   // slab
      {2.3, 7.3},   // spire
      {1.8, 4.8},   // spireLow
      {4.6, 3.8},   // mesa
      {4.8, 1.4},   // platform
      {1.45, 6.8},  // ringspire
      {1.45, 6.8},  // crystal
      {2.4, 5.2},   // fin
      {2.0, 4.2},   // pod
      {3.7, 4.4},   // arch
      {2.5, 8.7},   // stoneTree
  };
  const auto i = static_cast<std::size_t>(f.type);
  if (i >= std::size(table)) return std::nullopt;
  return Cylinder{table[i].r * f.sz, table[i].h * f.sz};
}

namespace {

// Horizontal distance from (px, pz) to the segment (ax, az)-(bx, bz).
double segmentDistanceXZ(double px, double pz, double ax, double az, double bx, double bz) {
  const double dx = bx - ax, dz = bz - az;
  const double lengthSq = dx * dx + dz * dz;
  double t = 0;
  if (lengthSq > 0) t = clamp(((px - ax) * dx + (pz - az) * dz) / lengthSq, 0, 1);
  return math::hypot(ax + dx * t - px, az + dz * t - pz);
}

}  // namespace

double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz) {
  constexpr double kMiss = std::numeric_limits<double>::infinity();
  const std::optional<Cylinder> shape = featureShapeSpec(f);
  if (!shape) return kMiss;
  const double r = shape->r, h = shape->h;
  if (segmentDistanceXZ(f.x, f.z, ax, az, bx, bz) > r + 1.2) return kMiss;
  const auto inside = [&](double t) {
    const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t, z = az + (bz - az) * t;
    return y >= 0 && y <= h && math::hypot(x - f.x, z - f.z) <= r;
  };
  if (inside(0)) return 0;
  const double length =
      std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay) + (bz - az) * (bz - az));
  const int steps = std::max(6, static_cast<int>(std::ceil(length / std::max(.45, .22 * r))));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (!inside(t)) continue;
    double lo = static_cast<double>(i - 1) / steps, hi = t;
    for (int k = 0; k < 8; ++k) {
      const double mid = (lo + hi) / 2;
      if (inside(mid))
        hi = mid;
      else
        lo = mid;
    }
    return hi;
  }
  return kMiss;
}

}  // namespace game

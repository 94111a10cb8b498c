// Collision shapes of the world's objects and the queries against them.
#pragma once

#include <optional>

namespace game {

struct Feature;

// Collision cylinder of a feature kind, scaled by its size; empty for others.
struct Cylinder {
  double r, h;
};
std::optional<Cylinder> featureShapeSpec(const Feature& f);
inline bool solidFeature(const Feature& f) {
  return featureShapeSpec(f).has_value();
}
// Fraction in [0, 1] of the segment a->b where it first enters the feature's
// cylinder, or +infinity when it misses.
double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz);

}  // namespace game

// Small numeric helpers shared by every subsystem. They mirror the browser's
// arithmetic where the game's results depend on it (rounding, fixed-point text).
#pragma once

#include <cmath>
#include <string>

#include "base/math.h"

namespace game {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2 * PI;

inline double clamp(double v, double a, double b) {
  return std::fmax(a, std::fmin(b, v));
}

// Angle brought into (-pi, pi].
inline double wrap(double a) {
  return math::atan2(math::sin(a), math::cos(a));
}

// Rounds halves upward (floor(x + 0.5)), the way the game has always rounded;
// std::round would send -2.5 to -3.
inline double roundHalfUp(double x) {
  return std::floor(x + 0.5);
}

// Horizontal distance between two records with x and z; heights are ignored.
template <class A, class B>
double dist(const A& a, const B& b) {
  return math::hypot(a.x - b.x, a.z - b.z);
}

// Horizontal distance from (x, z) to the segment (ax, az)-(bx, bz).
double segDist(double x, double z, double ax, double az, double bx, double bz);
// Whether that segment passes farther than r (>= 0) from (x, z). Compared in
// squares: the collision tests reject most candidates this way every step.
bool segFartherThan(double x, double z, double ax, double az, double bx, double bz, double r);

// The shortest text that reads back as the same number, as the browser prints
// numbers in strings (integers without a fraction, "NaN", "Infinity").
std::string numberText(double value);

// Formats like the browser's Number.prototype.toFixed for 0..20 digits.
std::string toFixed(double value, int digits);

}  // namespace game

// The laser's lock: at once or not at all, flying targets first, and a held
// flying target kept within wider limits so the auto track does not let go.
#pragma once

#include "combat/collision.h"
#include "weapons/aim_candidates.h"

namespace game {

struct Game;

inline constexpr double LASER_EYE = 1.6;  // m above the tank's base, lift added

// Whether o may be locked (retain false) or kept (retain true) by the laser.
bool laserEligible(Game& g, const AimCandidate& o, bool retain);
// The lock rule while the laser is the weapon.
void updateLaserLock(Game& g, double dt);
// Where along the beam a..b (0..1) it meets the sphere of o: 0 when a is
// inside, infinity when it misses or the beam has no length.
double beamSphere(const AimCandidate& o, const Vec3& a, const Vec3& b);

}  // namespace game

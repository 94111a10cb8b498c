// What the player's weapons may aim at, in the order the lock and the aim
// assist consider them, with each kind's reach and angle.
#pragma once

#include <vector>

#include "game/combat_types.h"

namespace game {

struct Game;

inline constexpr double ROCKET_RANGE = 240;  // m: rocket lock range and flight distance
inline constexpr double LASER_RANGE = 175;   // m

// A candidate where it stands now.
struct AimCandidate {
  TargetRef ref;
  double x = 0, z = 0, r = 1;
};

// Enemy vehicles, then beacons and turrets. Starfighters, missiles and the
// hazards of the sky join here with their kinds.
std::vector<AimCandidate> aimCandidates(const Game& g);
// How far the current weapon reaches for it.
double aimRange(const Game& g, const AimCandidate& o);
// The angle within which it counts as aimed at, at distance d, narrowed by zoom.
double aimAngle(const Game& g, const AimCandidate& o, double d);
// Some part of it can be seen from the tank.
bool aimVisible(Game& g, const AimCandidate& o);

}  // namespace game

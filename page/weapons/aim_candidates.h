// What the player's weapons may aim at, in the order the lock and the aim
// assist consider them, with each kind's reach and angle.
#pragma once

#include <optional>
#include <vector>

#include "game/combat_types.h"

namespace game {

struct Game;

inline constexpr double ROCKET_RANGE = 240;  // m: rocket lock range and flight distance
inline constexpr double LASER_RANGE = 175;   // m

// A candidate where it stands now. Flying objects carry their height.
struct AimCandidate {
  TargetRef ref;
  double x = 0, z = 0, r = 1;
  double y = 0;  // 0: seen at the muzzle's height over the ground plane
  bool air = false;
};

// How a kind of candidate is aimed at and locked.
struct AimRow {
  double cannonReach;  // m
  double baseAngle;    // rad, before zoom
  double lockBonus;    // taken off its lock metric, so it wins over ground targets
  double lockTime;     // s a rocket lock takes
};
const AimRow& aimRow(const AimCandidate& o);

// Enemy vehicles, starfighters, then beacons and turrets, then enemy
// missiles, then the meteor, the UFO, the lander and the raider.
std::vector<AimCandidate> aimCandidates(const Game& g);
// The candidate by its reference, where it stands now; nothing once it is
// gone or is no longer a candidate.
std::optional<AimCandidate> findCandidate(const Game& g, TargetRef o);
// How far the current weapon reaches for it.
double aimRange(const Game& g, const AimCandidate& o);
// The angle within which it counts as aimed at, at distance d, narrowed by zoom.
double aimAngle(const Game& g, const AimCandidate& o, double d);
// Some part of it can be seen from the tank.
bool aimVisible(Game& g, const AimCandidate& o);
// The height it is seen at.
double centreHeight(const AimCandidate& o);

}  // namespace game

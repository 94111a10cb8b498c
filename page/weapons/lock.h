// The target lock of the selected weapon: the cannon locks at once on what its
// shell would reach, the rocket builds its lock while the target stays in its
// reticle. Also the threat monitor of enemies aiming at the player.
#pragma once

#include <optional>

#include "base/mesh.h"
#include "game/combat_types.h"
#include "game/render_types.h"
#include "weapons/aim_candidates.h"

namespace game {

struct Game;

inline constexpr double ROCKET_RETICLE_RADIUS = 24;  // px
inline constexpr double CANNON_LOCK_GRACE = .12;     // s a lost cannon lock is held
inline constexpr double AIMING_ABOVE = .04;          // s of held aim that count as aiming

// The world point a rocket would fly at and where it shows.
struct TrackPoint {
  Vec3 at;
  ScreenPoint screen;
};
// For a ground target: its exposed point inside the reticle, in clear view.
std::optional<TrackPoint> rocketTrackPoint(Game& g, const AimCandidate& o);
// For a flying object: its centre, inside the reticle until locked, then
// within a tenth of a half turn of the aim.
std::optional<TrackPoint> airRocketTrackPoint(const Game& g, const AimCandidate& o);
// The one of the two that fits the candidate.
std::optional<TrackPoint> trackPoint(Game& g, const AimCandidate& o);

// Seconds a rocket lock on it takes.
double lockTime(const AimCandidate& o);

// Each step after the tank has moved and before fire input is handled.
void updateLock(Game& g, double dt);
// Each step after the enemies have aimed, before shots fly.
void updateThreat(Game& g, double dt);

}  // namespace game

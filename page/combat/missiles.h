// Guided missiles: their launch, and as targets their removal with a burst
// (credited when the player intercepted them) and what a destroyed turret takes
// with it.
#pragma once

#include <cstdint>

#include "game/game.h"

namespace game {

// A missile leaving its launcher (source, which gives its place and heading)
// `ahead` metres in front of it at height y, flying at speed; a decoy in play
// draws it from the start. The caller sets what differs from the defaults.
Missile launchedMissile(Game& g, const Attacker& source, double ahead, double y, double speed);

inline constexpr double INTERCEPT_POINTS = 250;

// Removes the missile with its burst and drops a lock on it; intercept
// credits the player. Nothing when it is already gone.
void removeMissile(Game& g, uint32_t id, bool intercept = false);
// A destroyed turret's missiles burst without credit, and the player is told.
void destroyTurret(Game& g, uint32_t turretId);

}  // namespace game

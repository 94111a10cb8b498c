// Guided missiles as targets: their removal with a burst (credited when the
// player intercepted them) and what a destroyed turret takes with it.
#pragma once

#include <cstdint>

namespace game {

struct Game;

inline constexpr double INTERCEPT_POINTS = 250;

// Removes the missile with its burst and drops a lock on it; intercept
// credits the player. Nothing when it is already gone.
void removeMissile(Game& g, uint32_t id, bool intercept = false);
// A destroyed turret's missiles burst without credit, and the player is told.
void destroyTurret(Game& g, uint32_t turretId);

}  // namespace game

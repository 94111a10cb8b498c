// Helpers for the hazard tests: a player shot already on its way, and steps
// of the clock with a chosen update.
#pragma once

#include "../combat/combat_fixtures.h"
#include "combat/shells.h"
#include "hazards/sky.h"

namespace game::testing {

// A player's shell or rocket at (x, y, z) flying along +z.
inline Shot& playerShot(Game& g, Vec3 at, bool rocket, double spd = 46) {
  Shot& s = addShell(g, true, at, {0, 0, 1}, spd);
  s.rocket = rocket;
  return s;
}

// Shots fly a step with the sky's hazards in their way.
inline void flyShots(Game& g, int steps = 1) {
  for (int i = 0; i < steps; ++i) updateShots(g, STEP, nullptr, hitSkyHazards);
}

}  // namespace game::testing

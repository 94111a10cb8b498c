// Enemy vehicles' behaviour: closing in, holding their range, flanking,
// backing off, routing around what blocks them, aiming and firing.
#pragma once

namespace game {

struct Foe;
struct Game;

inline constexpr double FIRE_RANGE = 65;  // m: vehicles aim and fire only inside it

// One step of one vehicle.
void enemyAI(Game& g, Foe& o, double dt);
// The heading to travel for a wanted heading: the cheapest free probe
// direction, preferring small detours, long free runs and little turning.
double enemyRoute(const Game& g, const Foe& o, double desired);

// Each step: every vehicle on the field in arrival order.
void updateVehicles(Game& g, double dt);

}  // namespace game

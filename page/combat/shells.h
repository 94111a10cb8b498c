// Shells in flight: their launch, their fall under the world's gravity, and
// what each step's flight meets first: the ground, an obstacle, a flying
// object or a ground target.
#pragma once

#include <cstdint>

namespace game {

struct Foe;
struct Game;

inline constexpr double MUZZLE_AHEAD = .9;    // m in front of the hull's centre
inline constexpr double MUZZLE_HEIGHT = 1.6;  // m above the base
inline constexpr double SHELL_GRAVITY = .07;  // m/s² on Earth: shells fly almost flat

// The player's cannon shell along the current aim.
void shoot(Game& g);
// An enemy vehicle's shell, along its hull toward its target's height.
void shoot(Game& g, const Foe& o);

// A vehicle the player destroyed: its burst, its points, and the delay before
// the next reinforcement counted from now.
void destroyFoe(Game& g, uint32_t id);

// Each step: every shot flies one step and acts on what it meets; spent shots
// leave the list afterwards.
void updateShots(Game& g, double dt);

}  // namespace game

// Shells in flight: their launch, their fall under the world's gravity, and
// what each step's flight meets first: the ground, an obstacle, a flying
// object or a ground target.
#pragma once

#include <cstdint>

#include "game/combat_types.h"

namespace game {

struct Foe;
struct Game;
struct Seg;
struct Shot;

inline constexpr double MUZZLE_AHEAD = .9;    // m in front of the hull's centre
inline constexpr double MUZZLE_HEIGHT = 1.6;  // m above the base
inline constexpr double SHELL_GRAVITY = .07;  // m/s² on Earth: shells fly almost flat

// A shell leaving the muzzle of a hull at (x, z) facing a: level, with its
// own id; speed, life and owner are the shooter's to fill in.
Shot newShot(Game& g, double x, double z, double a);
// An enemy vehicle's shell, along its hull toward its target's height.
void shoot(Game& g, const Foe& o);

// Steers a rocket before it moves; false when it was aborted (and spent).
using RocketGuide = bool (*)(Game& g, Shot& s, double dt);
// The hazards of the sky that a shot's segment may meet after the missiles:
// true when one of them took the shot.
using AirHit = bool (*)(Game& g, const Shot& s, const Seg& seg);

// A vehicle the player destroyed: its burst, its points, and the delay before
// the next reinforcement counted from now.
void destroyFoe(Game& g, uint32_t id);

// Each step: every shot flies one step and acts on what it meets; spent shots
// leave the list afterwards. Rockets fly straight unless a guide steers them;
// flying hazards are met only through air.
void updateShots(Game& g, double dt, RocketGuide guide = nullptr, AirHit air = nullptr);

// The player's lock lets go of a target that was destroyed or left.
void clearLockOn(Game& g, TargetRef o);

}  // namespace game

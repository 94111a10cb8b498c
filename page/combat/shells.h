// Shells in flight: their launch, their fall under the world's gravity, and
// what each step's flight meets first: the ground, an obstacle, a flying
// object or a ground target.
#pragma once

#include <cstdint>
#include <optional>

#include "base/mesh.h"
#include "game/combat_types.h"

namespace game {

struct Foe;
struct Game;
struct Seg;
struct Shot;

inline constexpr double MUZZLE_AHEAD = .9;    // m in front of the hull's centre
inline constexpr double MUZZLE_HEIGHT = 1.6;  // m above the base
inline constexpr double SHELL_GRAVITY = .07;  // m/s² on Earth: shells fly almost flat

// A shell leaving the muzzle of a hull at (x, z) facing a, `aside` metres to
// the right of the centre line (a rocket pod): level, with its own id; speed,
// life and owner are the shooter's to fill in.
Shot newShot(Game& g, double x, double z, double a, double aside = 0);
// An enemy vehicle's shell, along its hull toward its target's height.
void shoot(Game& g, const Foe& o);

// Steers a rocket before it moves; false when it was aborted (and spent).
using RocketGuide = bool (*)(Game& g, Shot& s, double dt);
// The hazards of the sky that a shot's segment may meet after the missiles:
// true when one of them took the shot.
using AirHit = bool (*)(Game& g, const Shot& s, const Seg& seg);

// A vehicle the player destroyed: its burst, its points, and, when it left a
// full field and `retime` holds, the next reinforcement counted from now (a
// laser kill leaves that time alone).
void destroyFoe(Game& g, uint32_t id, bool retime = true);
// A vehicle takes a hit of `power`: heard as an impact while it stands,
// destroyed (destroyFoe) when nothing is left.
void damageFoe(Game& g, uint32_t id, double power, bool retime = true);
// A turret or beacon destroyed: its burst and, by the player's weapons, its
// points and, for a turret, its missiles and defense with it. A shell that
// struck a turret also bursts where it struck (`burst`).
void destroyProp(Game& g, uint32_t id, bool byPlayer = true, std::optional<Vec3> burst = {});
// A turret or beacon takes a hit of `power`: heard as an impact while it
// stands, destroyed (destroyProp) when nothing is left.
void damageProp(Game& g, uint32_t id, double power, bool byPlayer = true,
                std::optional<Vec3> burst = {});

// Each step: every shot flies one step and acts on what it meets; spent shots
// leave the list afterwards. Rockets fly straight unless a guide steers them;
// flying hazards are met only through air.
void updateShots(Game& g, double dt, RocketGuide guide = nullptr, AirHit air = nullptr);

// The player's lock lets go of a target that was destroyed or left.
void clearLockOn(Game& g, TargetRef o);

}  // namespace game

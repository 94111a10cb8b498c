// Defense turrets: heads that follow the player, a guided missile after 2.2 s
// on target; the missiles' homing, what stops them and their hit.
#pragma once

namespace game {

struct Game;

inline constexpr double TURRET_SPEED = 7;       // missile speed, m/s, before the world's factor
inline constexpr double TURRET_RANGE = 85;      // m
inline constexpr double TURRET_NEAREST = 8;     // m: closer than this a turret cannot aim
inline constexpr double TURRET_AIM_TIME = 2.2;  // s on target before a launch
inline constexpr int MAX_MISSILES = 3;          // in the air at once, from all launchers
inline constexpr double MISSILE_DAMAGE = 18;

// Each step after the enemy vehicles, before the threat monitor.
void updateTurrets(Game& g, double dt);
// Each step after the shots.
void updateMissiles(Game& g, double dt);

}  // namespace game

// The starfighters of the Centauri sector: six in reserve, at most two in the
// air, circling the player (or the decoy) and firing straight air shells.
#pragma once

#include <cstdint>

namespace game {

struct Game;
struct Ship;

inline constexpr int SHIP_RESERVE = 6;
inline constexpr int SHIPS_IN_AIR = 2;
inline constexpr double SHIP_POINTS = 1350;
inline constexpr double SHIP_SHELL_DAMAGE = 12;
inline constexpr double SHIP_NEXT_AFTER_KILL = 4;  // s at most until the next arrives
inline constexpr double SHIP_AIMING = .04;         // s of aim that counts as aiming

// A fresh sector: six in reserve and the first due 2 s in, in the Centauri
// sector only; none elsewhere.
void resetShips(Game& g);
// Each step in the Centauri sector: arrivals, flight and fire.
void updateShips(Game& g, double dt);
void spawnShip(Game& g);
// Takes `amount` hit points off starfighter `id`; at none left it is shot
// down with its reward. Nothing when it is already gone.
void damageShip(Game& g, uint32_t id, double amount);
// Shot down at once (the plasma pulse takes all that is left).
void destroyShip(Game& g, uint32_t id);
// Starfighters in the air and in reserve: the sector is not clear while any remain.
int airCount(const Game& g);
Ship* findShip(Game& g, uint32_t id);

}  // namespace game

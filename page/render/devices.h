// The devices on the combat view: the decoy, charges and their blasts, the
// plasma pulse's lightning, and the player's own weapon in the cockpit.
#pragma once

namespace game {

struct Game;

// World layer, after the beacon bursts.
void drawTacticalDevices(Game& g);
void drawPlasma(Game& g);
// Cockpit layer: the cannon barrel, the rocket pods or the laser emitters.
void drawPlayerBarrel(Game& g);
// The row the cannon barrel stands on: just above the console's action dock,
// or above the bottom edge when the console is hidden.
double barrelBaseRow(const Game& g);

}  // namespace game

// What enemies aim at and whether the player's lock is closing on them. The
// ghost decoy and the lock will own these answers; until they exist every
// enemy aims at the player and no lock closes.
#pragma once

#include "game/game.h"

namespace game {

// What enemies aim at: its ground position and the height of its base.
struct AimPoint {
  double x = 0, z = 0, lift = 0;
};
// The ghost decoy while one is deployed, else the player.
inline AimPoint enemyAimPoint(const Game& g) {
  const Player& p = g.sector.p;
  return {p.x, p.z, p.lift};
}

// The player's lock has this vehicle and is past .45 of its progress.
inline bool lockingOnto(const Game&, const Foe&) {
  return false;
}

}  // namespace game

// Where the guns point: the player's aim and what enemies aim at. The sight,
// the lock and the ghost decoy will own these answers; until they exist the
// player aims along the hull and every enemy aims at the player.
#pragma once

#include "game/game.h"

namespace game {

// The player's aim heading; the sight replaces it with the sight's own yaw.
inline double aimYaw(const Game& g) {
  return g.sector.p.a;
}
// The player's aim pitch; the sight replaces it with the pitch under the reticle.
inline double aimPitch(const Game&) {
  return 0;
}
// The sight is steered by hand (its pitch applies to a shell).
inline bool manualAim(const Game&) {
  return false;
}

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

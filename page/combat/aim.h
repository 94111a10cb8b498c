// What enemies aim at and whether the player's lock is closing on them. While
// the ghost decoy stands every enemy aims at it instead of the player.
#pragma once

#include <optional>

#include "game/game.h"

namespace game {

// What enemies aim at: its ground position and the height of its base.
struct AimPoint {
  double x = 0, z = 0, lift = 0;
};
// The ghost decoy while one is deployed, else the player.
inline AimPoint enemyAimPoint(const Game& g) {
  if (const std::optional<Ghost>& d = g.sector.devices.ghost) return {d->x, d->z, d->lift};
  const Player& p = g.sector.p;
  return {p.x, p.z, p.lift};
}

// The decoy a missile takes while one stands, as a copy it keeps.
inline std::optional<DecoyPoint> activeDecoy(const Game& g) {
  const std::optional<Ghost>& d = g.sector.devices.ghost;
  if (!d) return std::nullopt;
  return DecoyPoint{d->id, d->x, d->z, d->lift};
}

inline constexpr double LOCK_ALARM = .45;  // lock progress a vehicle notices

// The player's lock has this vehicle and is past LOCK_ALARM of its progress.
inline bool lockingOnto(const Game& g, const Foe& f) {
  return g.sector.lock.target == foeTarget(f.id) && g.sector.lock.progress > LOCK_ALARM;
}

}  // namespace game

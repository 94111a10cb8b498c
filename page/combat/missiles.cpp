/*
 * Builds guided missiles at their launcher and takes them off the sector's list again. Each
 * removal goes through removeMissile, which leaves a burst and frees the player's lock; only an
 * interception also scores. A destroyed turret's missiles are found by launcher id.
 */
#include "combat/missiles.h"

#include <algorithm>
#include <vector>

#include "base/math.h"
#include "combat/aim.h"
#include "combat/explosions.h"
#include "combat/messages.h"
#include "combat/shells.h"
#include "game/game.h"

namespace game {

Missile launchedMissile(Game& g, const Attacker& source, double ahead, double y, double speed) {
  Missile m;
  m.id = g.page.nextId++;
  m.launcher = source.id;
  m.source = source;
  m.dx = math::sin(source.a);
  m.dy = 0;
  m.dz = math::cos(source.a);
  m.x = source.x + m.dx * ahead;
  m.z = source.z + m.dz * ahead;
  m.y = y;
  m.spd = speed;
  m.decoy = activeDecoy(g);
  return m;
}

void removeMissile(Game& g, uint32_t id, bool intercept) {
  std::vector<Missile>& list = g.sector.missiles;
  const auto it =
      std::find_if(list.begin(), list.end(), [id](const Missile& m) { return m.id == id; });
  if (it == list.end()) return;
  // Copied before the erase, which invalidates the iterator.
  const Vec3 at{it->x, it->y, it->z};
  list.erase(it);
  missileBurst(g, at);
  clearLockOn(g, missileTarget(id));
  if (!intercept) return;
  g.run.score += INTERCEPT_POINTS;
  notifyDefense(g, "MISSILE INTERCEPTED +250 PTS");
}

void destroyTurret(Game& g, uint32_t turretId) {
  // The ids are gathered first because removeMissile erases from the list this loop walks.
  std::vector<uint32_t> own;
  for (const Missile& m : g.sector.missiles)
    if (m.launcher == turretId) own.push_back(m.id);
  for (const uint32_t id : own) removeMissile(g, id);
  notifyDefense(g, "TURRET DESTROYED +350 PTS");
}

}  // namespace game

/*
 * A launch and each guidance step ask the same question afresh through lockedTrack: is the rocket
 * selected, is the lock complete on this very target, and where is its point now. launchRocket
 * copies the lock's target into the shot, and guideRocket compares that copy with the current
 * lock, so changing the weapon or moving the lock to something else ends a flight.
 */
#include "weapons/rockets.h"

#include <cmath>
#include <optional>

#include "base/math.h"
#include "combat/explosions.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "weapons/lock.h"
#include "world/worlds.h"

namespace game {

namespace {
// The track point of the locked target, only while the rocket is selected and
// the lock is complete on this target.
std::optional<TrackPoint> lockedTrack(Game& g, TargetRef target) {
  const Lock& lock = g.sector.lock;
  if (g.sector.weapon != Weapon::Rocket || !(lock.target == target) || lock.progress < 1)
    return std::nullopt;
  const auto o = findCandidate(g, target);
  if (!o) return std::nullopt;
  return trackPoint(g, *o);
}

// Points the shot at `to`; a zero-length way keeps the old direction.
void aimAt(Shot& s, const Vec3& to) {
  const double dx = to.x - s.x, dy = to.y - s.y, dz = to.z - s.z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negated test so that a NaN length also keeps the old direction instead of
  // spreading into it.
  if (!(len > 0)) return;
  s.dx = dx / len;
  s.dy = dy / len;
  s.dz = dz / len;
}
}  // namespace

void rocketMessage(Game& g, std::string text) {
  g.sector.rockets.notice = std::move(text);
  g.sector.rockets.noticeUntil = g.run.clock + ROCKET_NOTICE;
}

bool launchRocket(Game& g) {
  Player& p = g.sector.p;
  if (p.mcool > 0 || p.ammo <= 0) return false;
  const auto track = lockedTrack(g, g.sector.lock.target);
  if (!track) {
    // A held key asks again each step, so this notice waits until the one on show has run out.
    if (g.page.mode == Mode::Play && g.run.clock >= g.sector.rockets.noticeUntil)
      rocketMessage(g, "ACQUIRE TARGET LOCK BEFORE FIRING");
    return false;
  }
  RocketPods& pods = g.sector.rockets;
  // The side flips sign per launch: 1 offsets this rocket by 1.65 and leaves -1.65 for the next.
  const int side = pods.side;
  pods.side = -side;
  pods.launchAt = g.run.clock;
  Shot s = newShot(g, p.x, p.z, p.a, side * POD_OFFSET);
  s.y = MUZZLE_HEIGHT + p.lift;
  aimAt(s, track->at);
  s.rocket = true;
  s.owner = true;
  s.target = g.sector.lock.target;
  s.spd = ROCKET_SPEED * phys(g).projectile;
  // Dividing by the scaled speed keeps the reach constant: a projectile factor of 2 doubles the
  // speed and halves the flight time.
  s.ttl = ROCKET_RANGE / s.spd;
  s.damage = 1;
  g.sector.shots.push_back(s);
  --p.ammo;
  p.mcool = ROCKET_RELOAD;
  rocketMessage(g, "ROCKET IN FLIGHT • KEEP TARGET IN SIGHT");
  soundEffect(g, SoundKind::Rocket);
  return true;
}

bool guideRocket(Game& g, Shot& s, double) {
  const auto track = lockedTrack(g, s.target);
  if (!track) {
    s.ttl = 0;
    s.target = {};
    missileBurst(g, {s.x, s.y, s.z});
    rocketMessage(g, "LOCK LOST • ROCKET ABORTED");
    return false;
  }
  aimAt(s, track->at);
  return true;
}

void rocketHeld(Game& g, double) {
  if (g.input.keys.has(HeldKey::M) || g.input.keys.has(HeldKey::RocketFire)) launchRocket(g);
}

}  // namespace game

/*
 * Fires the laser as an instant ray. A shot starts at the tank's eye point, is cut short by the
 * nearest obstacle, surface or floor, and hits the nearest target met before that cut. strike then
 * hands the hit to the function that handles that kind of target. laserHeld may ask for a shot
 * every step; the cooldown and heat checks in fireLaser turn the surplus calls away.
 */
#include "hazards/laser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/collision.h"
#include "combat/explosions.h"
#include "combat/ground_targets.h"
#include "combat/missiles.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/props.h"
#include "hazards/craft.h"
#include "hazards/meteors.h"
#include "hazards/portals.h"
#include "hazards/ships.h"
#include "weapons/laser_lock.h"
#include "weapons/sight.h"
#include "world/terrain.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double BEAM_FLOOR = .03;
constexpr double CAMERA_EYE = 2.45;

// A zero vector has no direction, so it yields +z instead of dividing by zero.
Vec3 unit(double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  return n > 0 ? Vec3{x / n, y / n, z / n} : Vec3{0, 0, 1};
}

// Through the sight point 45 m out, or straight at a locked flying target.
Vec3 beamDirection(Game& g, const Vec3& a) {
  const Player& p = g.sector.p;
  updateLaserLock(g, 0);
  if (const auto held = findCandidate(g, g.sector.lock.target);
      held && held->air && laserEligible(g, *held, true))
    return unit(held->x - a.x, centreHeight(*held) - a.y, held->z - a.z);
  const double yaw = aimYaw(g);
  const double sightY = sightPosition(g).y;
  // The sight's offset from .48 of the page height becomes metres through distance over focal
  // length. The cosine turns the aim distance into depth along p.a, and a.y comes off because the
  // ray starts there.
  const double up =
      CAMERA_EYE + p.lift +
      (.48 * g.page.H - sightY) * LASER_AIM_DISTANCE * math::cos(yaw - p.a) / focal(g) - a.y;
  return unit(math::sin(yaw) * LASER_AIM_DISTANCE, up, math::cos(yaw) * LASER_AIM_DISTANCE);
}

void strike(Game& g, TargetRef o) {
  switch (o.kind) {
    case TargetRef::Kind::Ship:
      damageShip(g, o.id, 1);
      break;
    case TargetRef::Kind::Ufo:
      finishUfo(g);
      break;
    case TargetRef::Kind::Lander:
      finishLander(g);
      break;
    case TargetRef::Kind::Meteor:
      finishMeteor(g, true);
      break;
    case TargetRef::Kind::Missile:
      removeMissile(g, o.id, true);
      break;
    case TargetRef::Kind::Raider:
      hitRaider(g, false);
      break;
    // A laser kill goes up like a shell kill, though the reinforcement clock runs on.
    case TargetRef::Kind::Foe:
      damageFoe(g, o.id, 1, false);
      break;
    case TargetRef::Kind::Prop:
      damageProp(g, o.id, 1);
      break;
    case TargetRef::Kind::Player:
    case TargetRef::Kind::Ghost:
    case TargetRef::Kind::None:
      break;
  }
}
}  // namespace

void installLaser(Game& g) {
  Player& p = g.sector.p;
  p.laserReady = true;
  p.laserHeat = 0;
  p.laserCool = 0;
  p.laserInstalledAt = g.run.clock;
  g.sector.weapon = Weapon::Laser;
  g.sector.lock = Lock{};
  specialNotice(g, "POWER UP • LASER / AUTO TRACK ONLINE [X]", 3);
}

bool fireLaser(Game& g) {
  Player& p = g.sector.p;
  if (!g.run.premium || !p.laserReady || g.sector.weapon != Weapon::Laser || g.run.dead)
    return false;
  if (p.laserCool > 0 || p.laserHeat > LASER_HEAT_LIMIT) return false;
  const Vec3 a{p.x, LASER_EYE + p.lift, p.z};
  const Vec3 dir = beamDirection(g, a);
  const Vec3 b{a.x + dir.x * LASER_RANGE, a.y + dir.y * LASER_RANGE, a.z + dir.z * LASER_RANGE};
  const Seg seg{a.x, a.y, a.z, b.x, b.y, b.z};
  // t is the fraction of LASER_RANGE the beam covers; 1 means nothing stopped it.
  double t =
      std::min({1.0, firstObstacle(g, seg).t, surfaceRayHit(g, a.x, a.y, a.z, b.x, b.y, b.z)});
  // A falling beam ends where it reaches BEAM_FLOOR: from height 2.03 down to -7.97, t is 2 / 10 =
  // .2.
  if (b.y < BEAM_FLOOR && a.y > BEAM_FLOOR) t = std::min(t, (a.y - BEAM_FLOOR) / (a.y - b.y));
  TargetRef struck;
  for (const AimCandidate& o : aimCandidates(g)) {
    const double h = o.air ? beamSphere(o, a, b) : groundHit(g, o.ref, seg);
    // Each nearer target shortens the ray for those after it, and one at exactly the obstacle's
    // distance is not hit.
    if (h < t) {
      t = h;
      struck = o.ref;
    }
  }
  p.laserCool = LASER_COOLDOWN;
  // A miss costs as much heat as a hit. Without cooling, a cold laser fires at 0, 24, 48 and 72,
  // reaches 96 and then refuses.
  p.laserHeat = std::min(100.0, p.laserHeat + LASER_HEAT_PER_SHOT);
  const Vec3 end{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  g.sector.laserBeam = LaserBeam{end.x, end.y, end.z, LASER_BEAM_LIFE};
  soundEffect(g, SoundKind::Laser);
  if (struck.kind == TargetRef::Kind::None) {
    if (t < 1) soundEffect(g, SoundKind::Impact, end.x, end.z);
    return true;
  }
  strike(g, struck);
  return true;
}

void laserHeld(Game& g, double) {
  if (g.input.keys.has(HeldKey::X) || g.input.keys.has(HeldKey::LaserFire)) fireLaser(g);
}

}  // namespace game

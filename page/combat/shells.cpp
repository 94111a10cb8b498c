#include "combat/shells.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "combat/aim.h"
#include "combat/collision.h"
#include "combat/explosions.h"
#include "combat/field_devices.h"
#include "combat/ground_targets.h"
#include "combat/missiles.h"
#include "combat/sector_flow.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicles.h"
#include "game/game.h"
#include "game/props.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double SPENT_BELOW = .03;    // m: a shell this low has sunk into the flat ground
constexpr double WALKER_MUZZLE = 3.5;  // m above the ground, times the walker's scale
constexpr double MIN_SLOPE_RANGE = 8;  // m: close targets do not make shells dive

}  // namespace

Shot newShot(Game& g, double x, double z, double a, double aside) {
  const double sa = math::sin(a), ca = math::cos(a);
  Shot s;
  s.id = g.page.nextId++;
  s.x = x + sa * MUZZLE_AHEAD + ca * aside;
  s.z = z + ca * MUZZLE_AHEAD - sa * aside;
  s.dx = sa;
  s.dz = ca;
  s.dy = 0;
  return s;
}

namespace {

Attacker attackerOf(const Foe& o) {
  return {AttackerKind::Vehicle, o.id, o.cls, o.x, o.z, o.a};
}

// Where a shot stands on its flight segment at parameter t.
Vec3 along(const Seg& s, double t) {
  return {s.ax + (s.bx - s.ax) * t, s.ay + (s.by - s.ay) * t, s.az + (s.bz - s.az) * t};
}

// The nearest ground target on the segment; on equal parameters the earlier
// candidate: turrets and beacons, then vehicles for the player's shots or the
// player for everyone else's.
struct Strike {
  TargetRef target;
  double t = NO_HIT;
};
void keepNearer(Strike& best, TargetRef o, double t) {
  if (t < best.t) best = {o, t};
}
Strike firstGroundTarget(const Game& g, const Shot& s, const Seg& seg) {
  Strike best;
  for (const Prop& o : g.sector.props)
    if (!isFigure(o)) keepNearer(best, propTarget(o.id), groundHit(o, seg));
  if (s.owner) {
    for (const Foe& f : g.sector.foes) keepNearer(best, foeTarget(f.id), groundHit(g, f, seg));
  } else {
    if (const std::optional<Ghost>& d = g.sector.devices.ghost)
      keepNearer(best, {TargetRef::Kind::Ghost, d->id}, groundHit(*d, seg));
    keepNearer(best, playerTarget(), groundHit(g.sector.p, seg));
  }
  return best;
}

// One step of flight; returns the segment flown.
Seg fly(Game& g, Shot& s, double dt) {
  const double step = std::min(dt, s.ttl);
  Seg seg{s.x, s.y, s.z, 0, 0, 0};
  s.x += s.dx * s.spd * step;
  s.y += s.dy * s.spd * step;
  s.z += s.dz * s.spd * step;
  if (!s.rocket && !s.air) s.dy -= SHELL_GRAVITY * phys(g).gravity * step / s.spd;
  s.ttl -= step;
  seg.bx = s.x;
  seg.by = s.y;
  seg.bz = s.z;
  return seg;
}

double shellPower(const Shot& s) {
  return s.rocket ? 2 : 1;
}

// Enemy shells destroy beacons but only stop on turrets; only the player scores.
void hitProp(Game& g, const Shot& s, uint32_t id) {
  const Prop* o = findProp(g, id);
  if (!o) return;
  if (!s.owner && o->type != PropType::Target) {
    soundEffect(g, SoundKind::Impact, o->x, o->z);
    return;
  }
  damageProp(g, id, shellPower(s), s.owner, Vec3{s.x, s.y, s.z});
}

void strike(Game& g, const Shot& s, TargetRef h) {
  switch (h.kind) {
    case TargetRef::Kind::Player:
      damagePlayer(g, s.damage, false, s.source,
                   s.air ? HitCause::AirborneFire : HitCause::CannonFire);
      break;
    case TargetRef::Kind::Ghost:
      collapseGhost(g, true);
      break;
    case TargetRef::Kind::Foe:
      damageFoe(g, h.id, shellPower(s));
      break;
    case TargetRef::Kind::Prop:
      hitProp(g, s, h.id);
      break;
    case TargetRef::Kind::Missile:  // the sky's objects are resolved as flying objects
    case TargetRef::Kind::Meteor:
    case TargetRef::Kind::Ufo:
    case TargetRef::Kind::Lander:
    case TargetRef::Kind::Raider:
    case TargetRef::Kind::Ship:
    case TargetRef::Kind::None:
      break;
  }
}

// What the segment meets first, in this order: the ground, an obstacle, a
// flying object, a ground target. Returns true when the shot is spent.
bool resolve(Game& g, Shot& s, const Seg& seg, AirHit air) {
  const Blocking obstacle = firstObstacle(g, seg);
  const Strike target = firstGroundTarget(g, s, seg);
  const double ground = surfaceRayHit(g, seg.ax, seg.ay, seg.az, seg.bx, seg.by, seg.bz);
  if (std::isfinite(ground) && ground <= obstacle.t && ground <= target.t) {
    const Vec3 at = along(seg, ground);
    s.x = at.x;
    s.y = at.y;
    s.z = at.z;
    missileBurst(g, at);
    return true;
  }
  if (obstacle.kind != Blocker::None && obstacle.t <= target.t) {
    if (s.rocket) {
      // Ridges, features and crater rims stand; covers, blocks and rocks go.
      if (obstacle.kind == Blocker::Prop) destroyFigure(g, g.sector.props[obstacle.index].id);
      missileBurst(g, {s.x, s.y, s.z});
    } else {
      shatterShell(g, seg, obstacle);
    }
    return true;
  }
  // Flying objects come next, each in turn: missiles, then starfighters and
  // the other hazards of the sky.
  if (s.rocket)
    for (const Missile& m : g.sector.missiles)
      if (hitAir({m.x, m.y, m.z, m.r}, seg)) {
        removeMissile(g, m.id, true);
        return true;
      }
  if (air && air(g, s, seg)) return true;
  if (target.target.kind == TargetRef::Kind::None) return false;
  strike(g, s, target.target);
  return true;
}

void flyShot(Game& g, Shot& s, double dt, RocketGuide guide, AirHit air) {
  if (s.ttl <= 0) return;
  if (s.rocket && guide && !guide(g, s, dt)) return;
  const Seg seg = fly(g, s, dt);
  if (s.y < SPENT_BELOW || resolve(g, s, seg, air)) s.ttl = 0;
}

}  // namespace

void destroyFoe(Game& g, uint32_t id, bool retime) {
  const Foe* f = findFoe(g, id);
  if (!f) return;
  boom(g, *f);
  g.run.score += killPoints(f->cls);
  // A slot freed while the field was full is filled only after the usual
  // delay, counted from the kill.
  if (retime && static_cast<int>(g.sector.foes.size()) == maxVehicles(g)) retimeReinforcement(g);
  std::erase_if(g.sector.foes, [id](const Foe& q) { return q.id == id; });
  clearLockOn(g, foeTarget(id));
}

void damageFoe(Game& g, uint32_t id, double power, bool retime) {
  Foe* f = findFoe(g, id);
  if (!f) return;
  f->hp -= power;
  if (f->hp > 0) {
    soundEffect(g, SoundKind::Impact, f->x, f->z);
    return;
  }
  destroyFoe(g, id, retime);
}

void destroyProp(Game& g, uint32_t id, bool byPlayer, std::optional<Vec3> burst) {
  const Prop* o = findProp(g, id);
  if (!o) return;
  boom(g, *o);
  if (byPlayer) g.run.score += killPoints(*o);
  const bool turret = o->type == PropType::Turret;
  if (turret && burst) missileBurst(g, *burst);
  removeProp(g.sector, id);
  clearLockOn(g, propTarget(id));
  if (turret && byPlayer) destroyTurret(g, id);
}

void damageProp(Game& g, uint32_t id, double power, bool byPlayer, std::optional<Vec3> burst) {
  Prop* o = findProp(g, id);
  if (!o) return;
  o->hp -= power;
  if (o->hp > 0) {
    soundEffect(g, SoundKind::Impact, o->x, o->z);
    return;
  }
  destroyProp(g, id, byPlayer, burst);
}

void shoot(Game& g, const Foe& o) {
  const VehicleClass& c = classFor(o.cls);
  Shot s = newShot(g, o.x, o.z, o.a);
  s.spd = c.shotSpeed * phys(g).projectile;
  s.ttl = ENEMY_RANGE / s.spd;
  s.source = attackerOf(o);
  s.damage = c.damage;
  const double ground = groundHeight(g, o.x, o.z);
  // A walker fires from its high deck, straight at its target.
  s.air = c.shape == VehicleShape::Walker;
  s.y = (s.air ? WALKER_MUZZLE * c.scale : MUZZLE_HEIGHT) + ground;
  const AimPoint aim = enemyAimPoint(g);
  const double range = math::hypot(aim.x - o.x, aim.z - o.z);
  s.dy = (MUZZLE_HEIGHT + aim.lift - s.y) / std::max(MIN_SLOPE_RANGE, range);
  g.sector.shots.push_back(s);
  soundEffect(g, SoundKind::Shot, o.x, o.z);
}

void updateShots(Game& g, double dt, RocketGuide guide, AirHit air) {
  std::vector<Shot>& shots = g.sector.shots;
  // Hits never add or remove shots, so the list holds still while it is walked.
  for (std::size_t i = 0; i < shots.size(); ++i) flyShot(g, shots[i], dt, guide, air);
  std::erase_if(shots, [](const Shot& s) { return s.ttl <= 0; });
}

void clearLockOn(Game& g, TargetRef o) {
  if (g.sector.lock.target == o) g.sector.lock = Lock{};
}

}  // namespace game

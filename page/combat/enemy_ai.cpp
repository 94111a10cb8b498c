#include "combat/enemy_ai.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/aim.h"
#include "combat/collision.h"
#include "combat/drive.h"
#include "combat/field_devices.h"
#include "combat/shells.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "game/random.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

// Preferred ranges: hover craft and heavies keep their distance, fast classes close in.
constexpr double HOVER_RANGE = 36, HEAVY_RANGE = 39, FAST_RANGE = 22, USUAL_RANGE = 30;
constexpr double HEAVY_BELOW_SPEED = 7, FAST_ABOVE_SPEED = 12;

// Hover craft back away when the player comes this close (closer when damaged)
// or locks on within LOCK_DANGER, and stop once beyond GIVE_UP.
constexpr double HOVER_NEAR = 30, HOVER_NEAR_DAMAGED = 42, LOCK_DANGER = 55, GIVE_UP = 68;
constexpr double REVERSE_MIN = 2.4, REVERSE_MAX = 4.2, REVERSE_REST = .7;

constexpr double RETREAT_SHARE = .55;  // of the preferred range
constexpr double HOVER_BACK = .70, TANK_BACK = .42, BACK_OFF = .4, SWING_OUT = .65;
constexpr double CLOSE_MARGIN = 8, FLANK_MARGIN = 12, HOLD_MARGIN = 7;
constexpr double FLANK_OFFSET = .52, DETOUR_OFFSET = .65, SWING_OFFSET = 1.1, ESCAPE_OFFSET = 1.3;
constexpr double SWING_RELOAD = 3, SWING_RANGE = .72;

constexpr double REPLAN_MIN = .45, REPLAN_SPREAD = .35;
constexpr double BEHIND = 4;        // m: the point a reversing vehicle checks
constexpr double DRIVE_CONE = .65;  // rad: drives only when facing this close to its wish
constexpr double FIRE_CONE = .10;   // rad
constexpr double AIM_DECAY = 3;     // aim lost per second of aim held
constexpr double GAIT_PER_METRE = 2.7;
constexpr double STUCK_SHARE = .25;  // of the distance it should have covered
constexpr double STUCK_LIMIT = .45;  // s of little movement before trying the other side

// Route probes: offsets tried in order (times the preferred side, except the
// turn-around), the distances probed along each, and the costs weighed.
constexpr std::array<double, 9> ROUTE_OFFSETS{0, .38, -.38, .78, -.78, 1.25, -1.25, 1.85, -1.85};
constexpr std::array<double, 4> PROBES{2, 4, 7, 10};
constexpr double PROBE_MARGIN = .18;
constexpr double OFFSET_COST = 2.8, BLOCKED_COST = .65, TURN_COST = .5;
constexpr double NO_ROUTE_TURN = .72 * PI;

// What a vehicle sees this step.
struct Situation {
  double d, bearing;
  bool los, hover, heavy, low, locked;
  double ideal;
  bool flank;
};

// How it means to move this step.
struct Intent {
  double desired;
  double speed = 0;
  bool reverse = false;
  bool strafed = false;  // moved sideways instead of driving
};

double preferredRange(const VehicleClass& c) {
  if (c.shape == VehicleShape::Hover) return HOVER_RANGE;
  if (c.speed < HEAVY_BELOW_SPEED) return HEAVY_RANGE;
  return c.speed > FAST_ABOVE_SPEED ? FAST_RANGE : USUAL_RANGE;
}

bool isFlanker(const Game& g, const Foe& o) {
  return g.sector.foes.size() > 1 && g.sector.foes[1].id == o.id;
}

Situation look(const Game& g, const Foe& o) {
  const VehicleClass& c = classFor(o.cls);
  const AimPoint t = enemyAimPoint(g);
  Situation s{};
  s.d = math::hypot(t.x - o.x, t.z - o.z);
  s.bearing = math::atan2(t.x - o.x, t.z - o.z);
  s.los = clearSight(g, sightPoint(g, o), {t.x, t.lift + MUZZLE_HEIGHT, t.z});
  s.hover = c.shape == VehicleShape::Hover;
  s.heavy = c.speed < HEAVY_BELOW_SPEED;
  s.low = o.hp < c.hp;
  s.locked = lockingOnto(g, o);
  s.ideal = preferredRange(c);
  s.flank = isFlanker(g, o);
  return s;
}

// Hover craft back away from a close or locking player for a while at a time.
void evade(Game& g, Foe& o, const Situation& s) {
  const bool near = s.d < (s.low ? HOVER_NEAR_DAMAGED : HOVER_NEAR);
  const bool danger = s.locked && s.d < LOCK_DANGER;
  const double now = g.run.clock;
  if (!o.reversing && (near || danger) && now >= o.reverseUntil) {
    o.reversing = true;
    const double hold = rand(g, REVERSE_MIN, REVERSE_MAX);
    o.reverseUntil = now + hold;
  } else if (o.reversing && now >= o.reverseUntil && (!(near || danger) || s.d > GIVE_UP)) {
    o.reversing = false;
    o.reverseUntil = now + REVERSE_REST;
  }
}

bool retreating(const Foe& o, const Situation& s) {
  if (s.hover) return o.reversing;
  return s.d < RETREAT_SHARE * s.ideal || (s.low && s.locked && s.d < s.ideal);
}

Intent choose(const Foe& o, const Situation& s, bool retreat, bool canAim) {
  const double speed = classFor(o.cls).speed;
  const double a = s.bearing, side = o.aiSide;
  if (retreat) return {a, (s.hover ? HOVER_BACK : TANK_BACK) * speed, true};
  if (canAim) return {a, 0};
  if (!s.los || s.d > s.ideal + CLOSE_MARGIN) {
    if (s.flank && s.d > s.ideal + FLANK_MARGIN) return {a + FLANK_OFFSET * side, speed};
    return {s.los ? a : a + DETOUR_OFFSET * side, speed};
  }
  if (s.flank && o.cool > SWING_RELOAD && s.d > SWING_RANGE * s.ideal)
    return {a + SWING_OFFSET * side, SWING_OUT * speed};
  if (s.d < s.ideal - HOLD_MARGIN) return {a, BACK_OFF * speed, true};
  return {a, 0};
}

// A hover craft boxed in from behind slides sideways instead; when even that
// fails it will try the other side.
void strafe(Game& g, Foe& o, const Situation& s, Intent& want, double dt) {
  const double step = SWING_OUT * want.speed * dt;
  const double dx = math::cos(s.bearing) * o.aiSide * step;
  const double dz = -math::sin(s.bearing) * o.aiSide * step;
  const double moved = move(g, o, dx, dz, o.r);
  if (moved < step / 5) o.aiSide = -o.aiSide;
  want.strafed = true;
}

void route(Game& g, Foe& o, const Situation& s, Intent& want, double dt) {
  if (want.reverse) {
    const double bx = o.x - math::sin(s.bearing) * BEHIND;
    const double bz = o.z - math::cos(s.bearing) * BEHIND;
    if (!blocked(g, bx, bz, o.r, foeMover(o))) return;
    if (s.hover) {
      strafe(g, o, s, want, dt);
      return;
    }
    want.reverse = false;
    want.speed = SWING_OUT * classFor(o.cls).speed;
    want.desired = enemyRoute(g, o, s.bearing + ESCAPE_OFFSET * o.aiSide);
    return;
  }
  if (want.speed <= 0) return;
  if (!o.hasRoute || g.run.clock >= o.routeUntil) {
    o.routeAngle = enemyRoute(g, o, want.desired);
    o.hasRoute = true;
    const double spread = rand(g, 0, REPLAN_SPREAD);
    o.routeUntil = g.run.clock + REPLAN_MIN + spread;
  }
  want.desired = o.routeAngle;
}

void turnToward(Foe& o, double desired, double dt) {
  const double limit = classFor(o.cls).turn * dt;
  o.a += clamp(wrap(desired - o.a), -limit, limit);
}

void drive(Game& g, Foe& o, const Intent& want, double dt) {
  if (want.strafed || want.speed <= 0) return;
  if (std::fabs(wrap(want.desired - o.a)) > DRIVE_CONE) return;
  const double distance = want.speed * dt * phys(g).drive;
  const double step = want.reverse ? -distance : distance;
  const double moved = move(g, o, math::sin(o.a) * step, math::cos(o.a) * step, o.r);
  o.gait += GAIT_PER_METRE * moved;
  if (moved >= STUCK_SHARE * distance) {
    o.stuck = 0;
    return;
  }
  o.stuck += dt;
  if (o.stuck <= STUCK_LIMIT) return;
  o.aiSide = -o.aiSide;
  o.hasRoute = false;
  o.stuck = 0;
}

void fire(Game& g, Foe& o, const Situation& s, double dt) {
  const bool onTarget =
      s.d < FIRE_RANGE && std::fabs(wrap(s.bearing - o.a)) < FIRE_CONE && o.cool <= 0 && s.los;
  if (!onTarget) {
    o.aim = std::max(0.0, o.aim - AIM_DECAY * dt);
    return;
  }
  o.aim += dt;
  const VehicleClass& c = classFor(o.cls);
  if (o.aim < c.aim) return;
  shoot(g, o);
  o.cool = rand(g, c.reloadMin, c.reloadMax);
  o.aim = 0;
}

// How far a body of the vehicle's size gets along a heading before something
// blocks it: the last clear probe, 0 when even the first is blocked.
double freeRun(const Game& g, const Foe& o, double heading) {
  double free = 0;
  for (const double step : PROBES) {
    const double x = o.x + math::sin(heading) * step, z = o.z + math::cos(heading) * step;
    if (blocked(g, x, z, o.r + PROBE_MARGIN, foeMover(o))) break;
    free = step;
  }
  return free;
}

}  // namespace

double enemyRoute(const Game& g, const Foe& o, double desired) {
  const double side = o.aiSide != 0 ? o.aiSide : 1;
  double best = desired + NO_ROUTE_TURN * side;
  double bestCost = std::numeric_limits<double>::infinity();
  const auto consider = [&](double offset) {
    const double heading = desired + offset;
    const double free = freeRun(g, o, heading);
    if (free < PROBES[0]) return;
    const double cost = OFFSET_COST * std::fabs(offset) + BLOCKED_COST * (PROBES.back() - free) +
                        TURN_COST * std::fabs(wrap(heading - o.a));
    if (cost < bestCost) {
      bestCost = cost;
      best = heading;
    }
  };
  for (const double offset : ROUTE_OFFSETS) consider(offset * side);
  consider(PI);  // turning round comes last, whatever the side
  return best;
}

void enemyAI(Game& g, Foe& o, double dt) {
  const Situation s = look(g, o);
  if (o.aiSide == 0) o.aiSide = s.flank ? -1 : 1;
  o.cool -= dt;
  if (s.hover) evade(g, o, s);
  const bool retreat = retreating(o, s);
  const bool canAim = s.los && s.d < FIRE_RANGE && o.cool <= 0 && !retreat;
  Intent want = choose(o, s, retreat, canAim);
  route(g, o, s, want, dt);
  turnToward(o, want.desired, dt);
  drive(g, o, want, dt);
  fire(g, o, s, dt);
  maybeDropCharge(g, o);
}

void updateVehicles(Game& g, double dt) {
  // Vehicles only fire and move during this walk; none leaves the list.
  for (std::size_t i = 0; i < g.sector.foes.size(); ++i) enemyAI(g, g.sector.foes[i], dt);
}

}  // namespace game

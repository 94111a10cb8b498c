#include "combat/drive.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double RIDGE_REACH = 0.8;  // ridge rocks block within this share of their size

bool outsideField(double x, double z) {
  return std::fabs(x) > FIELD_WALL || std::fabs(z) > FIELD_WALL;
}

bool hitsRidge(const Game& g, double x, double z, double r) {
  for (const RidgeRock& q : g.sector.terrain.ridges) {
    const double reach = r + RIDGE_REACH * q.sz, dx = x - q.x, dz = z - q.z;
    if (dx * dx + dz * dz < reach * reach) return true;  // in squares: every move asks
  }
  return false;
}

// A body that already overlaps a prop may always move away from it, so a tank
// pushed into a rock never gets stuck there.
bool hitsProp(const Game& g, double x, double z, double r, const Mover& ignore) {
  const PropIndex& index = propIndex(g.sector);
  bool hit = false;
  forPropsInX(index, x - r - index.maxR, x + r + index.maxR, [&](uint32_t i, const PropBound& b) {
    const double reach = r + b.r;
    // Farther than the reach along either axis is farther in all (and cheaper to see).
    if (hit || std::fabs(x - b.x) >= reach || std::fabs(z - b.z) >= reach) return;
    const Prop& q = g.sector.props[i];
    if (q.type == PropType::Target) return;  // beacons stand in the open; drive through
    const double d = math::hypot(x - q.x, z - q.z);
    if (d >= reach) return;
    const bool movingAway =
        ignore.kind != Mover::Kind::None && d > math::hypot(ignore.x - q.x, ignore.z - q.z);
    hit = !movingAway;
  });
  return hit;
}

bool hitsVehicle(const Game& g, double x, double z, double r, const Mover& ignore) {
  for (const Foe& f : g.sector.foes) {
    if (ignore.kind == Mover::Kind::Foe && ignore.id == f.id) continue;
    if (math::hypot(x - f.x, z - f.z) < r + f.r) return true;
  }
  return false;
}

bool hitsRaider(const Game& g, double x, double z, double r, const Mover& ignore) {
  const std::optional<Raider>& o = g.sector.raider;
  if (!o || ignore.kind == Mover::Kind::Raider) return false;
  return math::hypot(x - o->x, z - o->z) < r + o->r;
}

// A landed lander stands on its footprint; a body already under it may leave.
bool hitsLander(const Game& g, double x, double z, double r, const Mover& ignore) {
  const std::optional<Lander>& o = g.sector.lander;
  if (!o || o->state != LanderState::Landed) return false;
  const double d = math::hypot(x - o->x, z - o->z);
  if (d >= r + LANDER_FOOTPRINT * o->r) return false;
  return !(ignore.kind != Mover::Kind::None && d > math::hypot(ignore.x - o->x, ignore.z - o->z));
}

bool hitsPlayer(const Game& g, double x, double z, double r, const Mover& ignore) {
  if (ignore.kind == Mover::Kind::Player) return false;
  return math::hypot(x - g.sector.p.x, z - g.sector.p.z) < r + PLAYER_RADIUS;
}

// The x part first, then the z part from wherever that left the body.
template <class Body>
double slide(Game& g, Body& body, Mover self, double dx, double dz, double r) {
  const double startX = body.x, startZ = body.z;
  if (!blocked(g, body.x + dx, body.z, r, self)) body.x += dx;
  self.x = body.x;
  if (!blocked(g, body.x, body.z + dz, r, self)) body.z += dz;
  return math::hypot(body.x - startX, body.z - startZ);
}

constexpr double SPEED_RESPONSE = 4;    // 1/s: a quarter-second time constant
constexpr double ARROW_SUBSTEP = .008;  // s: arrow turning is integrated finely
constexpr double AIRBORNE_TRACTION = .82;
constexpr double STALL_DISTANCE = .00001;  // m per step: less than this is a head-on stop
constexpr double TREAD_RATE = 2.7;
constexpr double FLAT_GROUND = .025;  // below this the tank counts as off every hill
constexpr double LANDING_SHAKE = .2;

// Hill jumps: how high up the hill, how steep the climb and how fast the tank
// must be to leave the crest, and how hard it leaves.
constexpr double JUMP_MIN_SPEED = 10;
constexpr double JUMP_MIN_HEIGHT = .72;  // share of the hill's height
constexpr double JUMP_MIN_CLIMB = .65;   // m/s of ground rise in the step before
constexpr double JUMP_CLIMB_PER_SPEED = .085;
constexpr double JUMP_MAX_LIFT = 3.8, JUMP_MIN_LIFT = 1.6;
constexpr double JUMP_CLIMB_SHARE = .95, JUMP_SPEED_SHARE = .065;
constexpr double KICK_HEAVY = 3.1, KICK_LIGHT = 2.1;

// The engine labours with speed, and more for turning on the spot than for
// pulling away.
constexpr double LOAD_PER_TURN = .7, LOAD_PER_THROTTLE = .16;

bool holds(const Game& g, HeldKey k) {
  return g.input.keys.has(k);
}

// Turns the heading and returns the turn command as the aim assist left it.
double steer(Game& g, double turn, bool arrowKeys, double dt, const TurnAssist& assist) {
  Player& p = g.sector.p;
  if (turn == 0) return 0;
  if (!arrowKeys || g.page.mode != Mode::Play) {
    turn *= assist.tracks(g);
    p.a += turn * TURN_RATE * dt;
    return turn;
  }
  const int n = std::max(1, static_cast<int>(std::ceil(dt / ARROW_SUBSTEP)));
  const double h = dt / n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double adjusted = turn * assist.arrows(g);
    p.a += adjusted * TURN_RATE * h;
    sum += adjusted;
  }
  return sum / n;
}

void putOnGround(Game& g) {
  Player& p = g.sector.p;
  p.lift = groundHeight(g, p.x, p.z);
  p.liftV = 0;
  p.airborne = false;
}

// A tank whose height went bad lands where it stands rather than vanishing.
void repairLift(Game& g) {
  const Player& p = g.sector.p;
  if (!std::isfinite(p.lift) || !std::isfinite(p.liftV)) putOnGround(g);
}

// The fastest take-off that still stays below the jump ceiling.
double ceilingLift(const Game& g) {
  return std::sqrt(2 * tankGravity(g) * JUMP_CEILING);
}

void fly(Game& g, double dt, double ground) {
  Player& p = g.sector.p;
  const double gravity = tankGravity(g);
  p.lift += p.liftV * dt - .5 * gravity * dt * dt;
  p.liftV -= gravity * dt;
  const double cap = p.jumpBase + JUMP_CEILING;
  if (p.lift >= cap) {
    p.lift = cap;
    p.liftV = std::min(0.0, p.liftV);
  }
  if (p.lift <= ground) {
    p.lift = ground;
    p.liftV = 0;
    p.airborne = false;
    p.groundRise = 0;
    g.run.impactShake = std::max(LANDING_SHAKE, g.run.impactShake);
  }
}

int hillUnder(const Game& g, double x, double z) {
  const std::vector<Hill>& hills = g.sector.terrain.hills;
  for (std::size_t i = 0; i < hills.size(); ++i)
    if (math::hypot(x - hills[i].x, z - hills[i].z) < hills[i].r) return static_cast<int>(i);
  return -1;
}

// Leaves the crest of a hill when the climb is flattening out at speed; one
// jump per hill until the tank has been back on flat ground.
void jumpOffCrest(Game& g, double ground, double rise, double prev) {
  Player& p = g.sector.p;
  const int hill = hillUnder(g, p.x, p.z);
  if (hill < 0 || hill == p.lastJumpHill) return;
  const double speed = std::fabs(p.speed);
  const Hill& q = g.sector.terrain.hills[static_cast<std::size_t>(hill)];
  const bool crest = ground > JUMP_MIN_HEIGHT * q.h && prev > JUMP_MIN_CLIMB && rise > 0 &&
                     rise < prev && rise < JUMP_CLIMB_PER_SPEED * speed;
  if (speed <= JUMP_MIN_SPEED || !crest) return;
  p.airborne = true;
  p.lastJumpHill = hill;
  p.jumpBase = ground;
  p.liftV = std::min({JUMP_MAX_LIFT, ceilingLift(g),
                      std::max(JUMP_MIN_LIFT, JUMP_CLIMB_SHARE * prev + JUMP_SPEED_SHARE * speed)});
  p.groundRise = 0;
}

}  // namespace

double noAssist(Game&) {
  return 1;
}

Mover playerMover(const Game& g) {
  return Mover{Mover::Kind::Player, 0, g.sector.p.x, g.sector.p.z};
}

Mover foeMover(const Foe& f) {
  return Mover{Mover::Kind::Foe, f.id, f.x, f.z};
}

bool blocked(const Game& g, double x, double z, double r, const Mover& ignore) {
  if (outsideField(x, z)) return true;
  if (hitsRidge(g, x, z, r)) return true;
  if (hitsProp(g, x, z, r, ignore)) return true;
  if (hitsVehicle(g, x, z, r, ignore)) return true;
  if (hitsRaider(g, x, z, r, ignore)) return true;
  if (hitsLander(g, x, z, r, ignore)) return true;
  return hitsPlayer(g, x, z, r, ignore);
}

double move(Game& g, Player& p, double dx, double dz, double r) {
  return slide(g, p, Mover{Mover::Kind::Player, 0, p.x, p.z}, dx, dz, r);
}

double move(Game& g, Foe& f, double dx, double dz, double r) {
  return slide(g, f, foeMover(f), dx, dz, r);
}

double move(Game& g, Raider& o, double dx, double dz, double r) {
  return slide(g, o, Mover{Mover::Kind::Raider, o.id, o.x, o.z}, dx, dz, r);
}

Tracks trackCommands(const Input& in) {
  const KeySet& k = in.keys;
  const auto on = [&k](HeldKey key) { return k.has(key) ? 1.0 : 0.0; };
  const double forward = std::max(on(HeldKey::W), on(HeldKey::ArrowUp)) -
                         std::max(on(HeldKey::S), on(HeldKey::ArrowDown));
  const double turnKey = on(HeldKey::ArrowRight) - on(HeldKey::ArrowLeft);
  Tracks t;
  t.left = clamp(in.sticks[0] + forward + turnKey + on(HeldKey::Q) - on(HeldKey::A), -1, 1);
  t.right = clamp(in.sticks[1] + forward - turnKey + on(HeldKey::O) - on(HeldKey::L), -1, 1);
  return t;
}

void updateDrive(Game& g, double dt, const TurnAssist& assist) {
  Player& p = g.sector.p;
  const Tracks t = trackCommands(g.input);
  const double throttle = (t.left + t.right) / 2;
  const bool arrowKeys = holds(g, HeldKey::ArrowLeft) != holds(g, HeldKey::ArrowRight);
  const double turn = steer(g, (t.left - t.right) / 2, arrowKeys, dt, assist);

  const double top = (throttle < 0 ? REVERSE_SPEED : FORWARD_SPEED) * phys(g).drive;
  p.speed += (throttle * top - p.speed) * std::min(1.0, SPEED_RESPONSE * dt);

  const double oldGround = groundHeight(g, p.x, p.z);
  const double step = p.speed * dt * (p.airborne ? AIRBORNE_TRACTION : 1);
  const double moved = move(g, p, math::sin(p.a) * step, math::cos(p.a) * step, PLAYER_RADIUS);
  if (moved < STALL_DISTANCE && dt > 0) p.speed = 0;
  settleTank(g, dt, oldGround);

  g.run.trackPhase[0] += (p.speed / FORWARD_SPEED + turn) * dt * TREAD_RATE;
  g.run.trackPhase[1] += (p.speed / FORWARD_SPEED - turn) * dt * TREAD_RATE;
  g.run.driveThrottle = throttle;
  g.run.driveTurn = turn;
}

void settleTank(Game& g, double dt, double oldGround) {
  Player& p = g.sector.p;
  repairLift(g);
  const double ground = groundHeight(g, p.x, p.z);
  if (p.airborne) {
    fly(g, dt, ground);
    return;
  }
  const double rise = (ground - oldGround) / std::max(dt, .001);
  const double prev = p.groundRise;
  p.lift = ground;
  p.liftV = 0;
  p.groundRise = rise;
  if (ground < FLAT_GROUND) p.lastJumpHill = -1;
  jumpOffCrest(g, ground, rise, prev);
}

void kickTank(Game& g, bool heavy) {
  Player& p = g.sector.p;
  repairLift(g);
  if (p.airborne) return;
  p.airborne = true;
  p.jumpBase = p.lift;
  p.liftV = std::min(heavy ? KICK_HEAVY : KICK_LIGHT, ceilingLift(g));
  p.groundRise = 0;
}

void updateDriveLoad(Game& g, double) {
  const double load = std::fabs(g.sector.p.speed) / FORWARD_SPEED +
                      LOAD_PER_TURN * std::fabs(g.run.driveTurn) +
                      LOAD_PER_THROTTLE * std::fabs(g.run.driveThrottle);
  g.run.driveLoad = clamp(load, 0, 1);
}

}  // namespace game

/*
 * Runs the starfighters of a premium run. resetShips fills a reserve, and updateShips moves ships
 * from it into the air one at a time, then steers and fires each of those flying. Damage goes
 * through damageShip, which hands a ship without hit points to destroyShip for removal, score and
 * debris. airCount adds the ships flying to those in reserve, so it falls only when a ship is
 * destroyed, not when one arrives.
 */
#include "hazards/ships.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/aim.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/random.h"
#include "hazards/portals.h"
#include "world/models.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double FIRST_SHIP = 2;
constexpr double NEXT_MIN = 7, NEXT_MAX = 11;
constexpr double ARRIVAL_SPREAD = 1.3, ARRIVAL_NEAR = 62, ARRIVAL_FAR = 95;
constexpr double ARRIVAL_LOW = 13, ARRIVAL_HIGH = 25;
constexpr double ARRIVAL_LIMIT = 185, FLIGHT_LIMIT = 188;
constexpr double FIRST_SHOT_MIN = 3.5, FIRST_SHOT_MAX = 6;
constexpr double RELOAD_MIN = 5.5, RELOAD_MAX = 8.5;
constexpr double BREAK_AWAY = 36, CLOSE_IN = 85;
constexpr double BREAK_ANGLE = 1.95, CLOSE_ANGLE = .28, CIRCLE_ANGLE = 1.15;
constexpr double TURN = 1.2, SPEED = 15;
constexpr double CRUISE = 17, SWAY = 7, SWAY_RATE = .48, CLIMB_RATE = 1.2;
constexpr double FIRE_RANGE = 105, AIM_MAX = 1.2;
constexpr double SHELL_SPEED = 23, SHELL_LIFE = 6, SHELL_LIFE_EXTRA = .35;
constexpr double TARGET_HEIGHT = 1.6;
constexpr int DEBRIS = 18;
constexpr double GOLDEN_ANGLE = 2.39996;

void fire(Game& g, const Ship& o, const AimPoint& t) {
  const double tx = t.x - o.x, ty = TARGET_HEIGHT + t.lift - o.y, tz = t.z - o.z;
  // The lower bound keeps the divisions below valid if the ship sits exactly on its target.
  const double d = std::max(1e-6, std::sqrt(tx * tx + ty * ty + tz * tz));
  Shot s;
  s.id = g.page.nextId++;
  s.x = o.x;
  s.y = o.y;
  s.z = o.z;
  // A 3D unit direction: the shell's speed and life are the same at any slope.
  s.dx = tx / d;
  s.dy = ty / d;
  s.dz = tz / d;
  s.spd = SHELL_SPEED * phys(g).projectile;
  // The shell lives just long enough to reach the aim point and .35 s more: at 69 m and a
  // projectile factor of 1 that is 3 + .35 s. From about 130 m the cap of 6 s applies.
  s.ttl = std::min(SHELL_LIFE, d / s.spd + SHELL_LIFE_EXTRA);
  s.owner = false;
  s.air = true;
  s.damage = SHIP_SHELL_DAMAGE;
  s.source = {AttackerKind::Ship, o.id, VehicleKind::Normal, o.x, o.z, o.a};
  g.sector.shots.push_back(s);
  soundEffect(g, SoundKind::Shot, o.x, o.z);
}

void fly(Game& g, Ship& o, double dt) {
  const AimPoint t = enemyAimPoint(g);
  const double b = math::atan2(t.x - o.x, t.z - o.z);
  const double d = math::hypot(t.x - o.x, t.z - o.z);
  // The offset from the bearing to the target sets the manoeuvre. Beyond 85 m it is small and the
  // ship closes in; between 36 and 85 m it circles while still drawing nearer; below 36 m it
  // exceeds a quarter turn, so the ship heads away. o.side mirrors the path.
  const double off = d < BREAK_AWAY ? BREAK_ANGLE : d > CLOSE_IN ? CLOSE_ANGLE : CIRCLE_ANGLE;
  // Wrapping the difference turns the ship the short way round, by at most 1.2 rad per second.
  o.a += clamp(wrap(b + o.side * off - o.a), -TURN * dt, TURN * dt);
  const double step = SPEED * phys(g).drive * dt;
  o.x = clamp(o.x + math::sin(o.a) * step, -FLIGHT_LIMIT, FLIGHT_LIMIT);
  o.z = clamp(o.z + math::cos(o.a) * step, -FLIGHT_LIMIT, FLIGHT_LIMIT);
  const double wanted = CRUISE + SWAY * math::sin(SWAY_RATE * g.run.clock + o.phase);
  // Eases towards a height that sways between 10 and 24; the cap at 1 stops a long step from
  // overshooting it.
  o.y += (wanted - o.y) * std::min(1.0, CLIMB_RATE * dt);
  o.cool -= dt;
  const bool inRange = d < FIRE_RANGE;
  // Aim builds up over the last 1.2 s of the reload and drops to 0 out of range. The reload keeps
  // running there, so a ship that is ready fires on its first step back in range.
  o.aim = o.cool <= AIM_MAX && inRange ? std::min(AIM_MAX, o.aim + dt) : 0;
  if (o.cool <= 0 && inRange) {
    fire(g, o, t);
    o.cool = rand(g, RELOAD_MIN, RELOAD_MAX);
    o.aim = 0;
  }
}

void burst(Game& g, const Ship& o) {
  for (int i = 0; i < DEBRIS; ++i) {
    Effect q;
    q.model = rockMesh(g);
    q.x = o.x;
    q.y = o.y;
    q.z = o.z;
    // Turning about 137.5 degrees per piece spreads the debris evenly round the circle without
    // drawing random bearings.
    const double a = GOLDEN_ANGLE * i, v = rand(g, 4, 12);
    q.vx = math::sin(a) * v;
    q.vz = math::cos(a) * v;
    q.vy = rand(g, 1, 7);
    q.ttl = rand(g, .8, 2.4);
    q.wx = rand(g, -5, 5);
    q.wy = rand(g, -5, 5);
    q.wz = rand(g, -5, 5);
    q.radius = .3;
    g.sector.fx.push_back(q);
  }
}
}  // namespace

void resetShips(Game& g) {
  g.sector.ships.clear();
  g.sector.shipReserve = g.run.premium ? SHIP_RESERVE : 0;
  g.sector.nextShip = g.run.clock + FIRST_SHIP;
}

int airCount(const Game& g) {
  return static_cast<int>(g.sector.ships.size()) + g.sector.shipReserve;
}

// The pointer leads into the ships vector, so it must not be used after a ship is added or erased.
Ship* findShip(Game& g, uint32_t id) {
  for (Ship& o : g.sector.ships)
    if (o.id == id) return &o;
  return nullptr;
}

void spawnShip(Game& g) {
  if (g.sector.shipReserve <= 0) return;
  const Player& p = g.sector.p;
  Ship o;
  o.id = g.page.nextId++;
  const double b = p.a + rand(g, -ARRIVAL_SPREAD, ARRIVAL_SPREAD);
  const double d = rand(g, ARRIVAL_NEAR, ARRIVAL_FAR);
  o.x = clamp(p.x + math::sin(b) * d, -ARRIVAL_LIMIT, ARRIVAL_LIMIT);
  o.z = clamp(p.z + math::cos(b) * d, -ARRIVAL_LIMIT, ARRIVAL_LIMIT);
  o.y = rand(g, ARRIVAL_LOW, ARRIVAL_HIGH);
  o.a = math::atan2(p.x - o.x, p.z - o.z);
  o.cool = rand(g, FIRST_SHOT_MIN, FIRST_SHOT_MAX);
  o.phase = rand(g, 0, TAU);
  // A ship that arrives while another is flying gets the opposite side to the one given to a lone
  // arrival.
  o.side = g.sector.ships.empty() ? 1 : -1;
  g.sector.ships.push_back(o);
  --g.sector.shipReserve;
  specialNotice(g, "CENTAURI • HOSTILE STARFIGHTER", 3);
}

void updateShips(Game& g, double dt) {
  if (!g.run.premium) return;
  Sector& k = g.sector;
  if (g.run.clock >= k.nextShip && static_cast<int>(k.ships.size()) < SHIPS_IN_AIR &&
      k.shipReserve > 0) {
    // Spawning comes before the loop because it grows the vector the loop walks; the new ship
    // already flies in this step.
    spawnShip(g);
    k.nextShip = g.run.clock + rand(g, NEXT_MIN, NEXT_MAX);
  }
  for (Ship& o : k.ships) fly(g, o, dt);
}

void destroyShip(Game& g, uint32_t id) {
  const Ship* o = findShip(g, id);
  if (!o) return;
  // Erasing invalidates o, so the burst and sound below work from a copy.
  const Ship gone = *o;
  std::erase_if(g.sector.ships, [id](const Ship& q) { return q.id == id; });
  clearLockOn(g, shipTarget(id));
  g.run.score += SHIP_POINTS;
  burst(g, gone);
  soundEffect(g, SoundKind::Boom, gone.x, gone.z);
  specialNotice(g, "STARFIGHTER DESTROYED • +1350", 3);
  // A kill can bring the next arrival forward but never delays one already due sooner.
  g.sector.nextShip = std::min(g.sector.nextShip, g.run.clock + SHIP_NEXT_AFTER_KILL);
}

void damageShip(Game& g, uint32_t id, double amount) {
  Ship* o = findShip(g, id);
  if (!o) return;
  o->hp -= amount;
  if (o->hp > 0) {
    soundEffect(g, SoundKind::Impact, o->x, o->z);
    return;
  }
  destroyShip(g, id);
}

}  // namespace game

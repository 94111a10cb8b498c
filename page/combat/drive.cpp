#include "combat/drive.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {

constexpr double RIDGE_REACH = 0.8;  // ridge rocks block within this share of their size

bool outsideField(double x, double z) {
  return std::fabs(x) > FIELD_WALL || std::fabs(z) > FIELD_WALL;
}

bool hitsRidge(const Game& g, double x, double z, double r) {
  for (const RidgeRock& q : g.sector.terrain.ridges)
    if (math::hypot(x - q.x, z - q.z) < r + RIDGE_REACH * q.sz) return true;
  return false;
}

// A body that already overlaps a prop may always move away from it, so a tank
// pushed into a rock never gets stuck there.
bool hitsProp(const Game& g, double x, double z, double r, const Mover& ignore) {
  for (const Prop& q : g.sector.props) {
    if (q.type == PropType::Target) continue;  // beacons stand in the open; drive through
    const double d = math::hypot(x - q.x, z - q.z);
    if (d >= r + q.r) continue;
    const bool movingAway =
        ignore.kind != Mover::Kind::None && d > math::hypot(ignore.x - q.x, ignore.z - q.z);
    if (!movingAway) return true;
  }
  return false;
}

bool hitsVehicle(const Game& g, double x, double z, double r, const Mover& ignore) {
  for (const Foe& f : g.sector.foes) {
    if (ignore.kind == Mover::Kind::Foe && ignore.id == f.id) continue;
    if (math::hypot(x - f.x, z - f.z) < r + f.r) return true;
  }
  return false;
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

}  // namespace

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
  // The raider and the landed lander join the test here once those hazards exist.
  return hitsPlayer(g, x, z, r, ignore);
}

double move(Game& g, Player& p, double dx, double dz, double r) {
  return slide(g, p, Mover{Mover::Kind::Player, 0, p.x, p.z}, dx, dz, r);
}

double move(Game& g, Foe& f, double dx, double dz, double r) {
  return slide(g, f, foeMover(f), dx, dz, r);
}

}  // namespace game

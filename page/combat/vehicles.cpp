/*
 * Brings enemy vehicles into a sector a few at a time. A sector start fills the reserve, tries to
 * place the opening vehicles and then sets out the target beacons; later steps draw on the same
 * reserve once the clock reaches nextReinforcement and the field has a slot. Each arrival picks a
 * class first, because the class radius decides which points are free, and takes one vehicle from
 * the reserve only after a point is found.
 */
#include "combat/vehicles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/drive.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "world/placement.h"

namespace game {

namespace {

constexpr int PLACEMENT_ATTEMPTS = 180;
constexpr double ARRIVAL_MIN = 45, ARRIVAL_MAX = 115;
constexpr double ARRIVAL_LIMIT = 188;
constexpr double WALKER_CHANCE = .24;
constexpr double RETRY_AFTER_FAILURE = 1;
constexpr double ANNOUNCE_FOR = 3;
constexpr double TARGET_RADIUS = 1.5;

// In the Centauri sector the 1st, 3rd and 6th arrivals are always walkers so
// the sector opens with its signature threat.
bool walkerArrival(Game& g) {
  // Counts successful arrivals only, since a failed placement leaves the reserve alone: with a
  // total of 8 and a reserve of 6, two have arrived and the third is a walker. The fixed arrivals
  // return before drawing a random number.
  const int arrived = g.sector.sectorTotal - g.sector.reserve;
  if (arrived == 0 || arrived == 2 || arrived == 5) return true;
  return random(g) < WALKER_CHANCE;
}

VehicleKind ordinaryDraw(Game& g) {
  // Relies on the ordinary classes being the values 0 to ORDINARY_CLASSES - 1 of VehicleKind.
  return static_cast<VehicleKind>(static_cast<int>(std::floor(random(g) * ORDINARY_CLASSES)));
}

VehicleKind chooseClass(Game& g) {
  if (!g.run.premium) return ordinaryDraw(g);
  if (!walkerArrival(g)) return ordinaryDraw(g);
  const bool walker = random(g) < .5;
  return walker ? VehicleKind::Walker : VehicleKind::Strider;
}

bool clearOfProps(const Game& g, double x, double z, double r) {
  for (const Prop& q : g.sector.props)
    if (math::hypot(x - q.x, z - q.z) < q.r + r + 2) return false;
  return true;
}

bool clearOfFeatures(const Game& g, double x, double z, double r) {
  for (const Feature& f : g.sector.terrain.features)
    if (math::hypot(x - f.x, z - f.z) < 2 * f.sz + r) return false;
  return true;
}

bool arrivalPointFree(const Game& g, double x, double z, double r) {
  if (std::fabs(x) > ARRIVAL_LIMIT || std::fabs(z) > ARRIVAL_LIMIT) return false;
  if (blocked(g, x, z, r + 2, playerMover(g))) return false;
  return clearOfProps(g, x, z, r) && clearOfFeatures(g, x, z, r);
}

std::optional<GroundPoint> arrivalPoint(Game& g, double r) {
  // Each try uses up two random numbers, bearing then distance, even when its point is rejected.
  for (int attempt = 0; attempt < PLACEMENT_ATTEMPTS; ++attempt) {
    const double bearing = rand(g, 0, TAU);
    const double distance = rand(g, ARRIVAL_MIN, ARRIVAL_MAX);
    const double x = g.sector.p.x + math::sin(bearing) * distance;
    const double z = g.sector.p.z + math::cos(bearing) * distance;
    if (arrivalPointFree(g, x, z, r)) return GroundPoint{x, z};
  }
  return std::nullopt;
}

Foe makeFoe(Game& g, VehicleKind cls, GroundPoint at) {
  const VehicleClass& c = classFor(cls);
  Foe f;
  f.id = g.page.nextId++;
  f.cls = cls;
  f.x = at.x;
  f.z = at.z;
  // The heading, the cooldown and then the model draw from the same random stream, so reordering
  // these steps changes every later draw.
  f.a = rand(g, 0, TAU);
  f.hp = c.hp;
  f.r = c.r;
  f.cool = rand(g, 9, 15);
  f.aim = 0;
  f.spawned = g.run.clock;
  f.parts = partsForClass(g, cls);
  return f;
}

void placeTargets(Game& g) {
  // Level 1 gives 4 beacons; level 3 and above give 6.
  const int count = 3 + std::min(g.run.level, 3);
  for (int i = 0; i < count; ++i) {
    const GroundPoint at = spot(g, 22, 120);
    Prop t = newProp(g, PropType::Target, at.x, at.z, TARGET_RADIUS);
    t.hp = 1;
    addProp(g.sector, std::move(t));
  }
}

bool fieldFull(const Game& g) {
  return static_cast<int>(g.sector.foes.size()) >= maxVehicles(g);
}

}  // namespace

int maxVehicles(const Game& g) {
  return g.run.premium ? 3 : MAX_FOES;
}

void retimeReinforcement(Game& g) {
  const double delay = g.run.premium ? rand(g, 2, 4) : rand(g, 4, 7);
  g.sector.nextReinforcement = g.run.clock + delay;
}

void spawn(Game& g) {
  g.sector.sectorTotal = g.sector.terrain.world.vehicles;
  g.sector.reserve = g.sector.sectorTotal;
  const int first = maxVehicles(g);
  // A failed placement is not repeated here, so a sector can open with fewer vehicles;
  // updateReinforcements brings the rest.
  for (int i = 0; i < first; ++i) spawnVehicle(g);
  retimeReinforcement(g);
  g.sector.reinforcementUntil = 0;  // the opening vehicles are not announced
  placeTargets(g);
}

bool spawnVehicle(Game& g) {
  if (g.sector.reserve <= 0 || fieldFull(g)) return false;
  const VehicleKind cls = chooseClass(g);
  const std::optional<GroundPoint> at = arrivalPoint(g, classFor(cls).r);
  if (!at) return false;
  g.sector.foes.push_back(makeFoe(g, cls, *at));
  --g.sector.reserve;
  g.sector.reinforcementUntil = g.run.clock + ANNOUNCE_FOR;
  return true;
}

void updateReinforcements(Game& g) {
  // Checked before the clock so that a full field is not taken for a failed placement, which would
  // push the next attempt back.
  if (g.sector.reserve <= 0 || fieldFull(g)) return;
  if (g.run.clock < g.sector.nextReinforcement) return;
  if (spawnVehicle(g)) {
    retimeReinforcement(g);
  } else {
    g.sector.nextReinforcement = g.run.clock + RETRY_AFTER_FAILURE;
  }
}

}  // namespace game

// Small fields for combat tests: an open, flat sector on a chosen world with
// just the objects a test places.
#pragma once

#include <cstdint>
#include <utility>

#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "game/props.h"
#include "world/models.h"
#include "world/worlds.h"

namespace game::testing {

inline constexpr double STEP = 1.0 / 60;

// Flat ground, nothing on it, the player at the origin facing +z.
inline Game openField(WorldId world = WorldId::Earth) {
  Game g;
  g.sector.built = true;
  g.sector.terrain.world = worldFor(world);
  return g;
}

inline Foe& addFoe(Game& g, VehicleKind cls, double x, double z, double a = 0) {
  Foe f;
  f.id = g.page.nextId++;
  f.cls = cls;
  f.x = x;
  f.z = z;
  f.a = a;
  f.hp = classFor(cls).hp;
  f.r = classFor(cls).r;
  f.parts = partsForClass(g, cls);
  g.sector.foes.push_back(std::move(f));
  return g.sector.foes.back();
}

inline Prop& addProp(Game& g, PropType type, double x, double z, double r) {
  addProp(g.sector, newProp(g, type, x, z, r));
  return g.sector.props.back();
}

// A shell already in flight at (x, y, z) along (dx, dy, dz) at speed spd.
inline Shot& addShell(Game& g, bool owner, Vec3 at, Vec3 dir, double spd = 20) {
  Shot s;
  s.id = g.page.nextId++;
  s.x = at.x;
  s.y = at.y;
  s.z = at.z;
  s.dx = dir.x;
  s.dy = dir.y;
  s.dz = dir.z;
  s.spd = spd;
  s.ttl = 4;
  s.owner = owner;
  s.damage = owner ? 1 : 9;
  g.sector.shots.push_back(s);
  return g.sector.shots.back();
}

}  // namespace game::testing

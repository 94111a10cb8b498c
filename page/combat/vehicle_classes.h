// The enemy vehicle classes, in their fixed order: fifteen ordinary classes,
// then the two walkers that only appear in the Centauri sector.
#pragma once

#include <vector>

#include "base/color.h"
#include "game/combat_types.h"

namespace game {

struct VehicleClass {
  VehicleKind kind;
  const char* key;  // the class key as the game names it ("hoverScout")
  const char* name;
  VehicleShape shape;
  double speed, turn, aim, hp, r, scale;
  Color color;
  double reward, reloadMin, reloadMax, damage, shotSpeed;
};

// Indexed by VehicleKind.
const std::vector<VehicleClass>& vehicleClasses();
inline constexpr int ORDINARY_CLASSES = 15;
inline bool ordinaryClass(VehicleKind k) {
  return static_cast<int>(k) < ORDINARY_CLASSES;
}
const VehicleClass& classFor(VehicleKind kind);

}  // namespace game

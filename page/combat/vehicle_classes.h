// The enemy vehicle classes, in their fixed order: fifteen ordinary classes,
// then the two walkers that only appear in the Centauri sector.
#pragma once

#include <string>
#include <vector>

namespace game {

struct VehicleClass {
  const char* key;
  const char* name;
  const char* shape;
  double speed, turn, aim, hp, r, scale;
  const char* color;
  double reward, reloadMin, reloadMax, damage, shotSpeed;
};

const std::vector<VehicleClass>& vehicleClasses();
inline constexpr int ORDINARY_CLASSES = 15;
// Index of a class key, or -1 when there is no such class.
int classIndex(const std::string& key);
// The class of a vehicle type; a type that is not a class uses "normal".
const VehicleClass& classFor(int index);

}  // namespace game

#include "combat/vehicle_classes.h"

#include <cstring>

namespace game {

const std::vector<VehicleClass>& vehicleClasses() {
  static const std::vector<VehicleClass> table = {
      {"hoverScout", "MANTA • HOVERCRAFT", "hover", 20.5, 1.75, 1.8, 1, 2.1, 1, "#8fffee", 310, 12,
       16, 4, 12},
      {"hoverAttack", "VORTEX • HOVERCRAFT", "hover", 17.5, 1.35, 2.1, 2, 2.45, 1.1, "#b0ffdc", 390,
       13, 18, 5, 13},
      {"classic", "VECTOR 80", "classic", 9, 1.05, 2.1, 2, 2.35, 1, "#8dff92", 270, 13, 18, 9, 15},
      {"fast", "SPECTRE", "scout", 14, 1.7, 1.65, 1, 1.8, .82, "#a0ffc5", 180, 12, 16, 9, 15},
      {"normal", "PATROL", "normal", 8, .95, 2.4, 2, 2.1, 1, "#73ff87", 230, 13, 18, 9, 15},
      {"heavy", "TITAN", "heavy", 4.5, .52, 3.3, 4, 2.9, 1.3, "#dcff9a", 500, 17, 23, 9, 15},
      {"hunter", "HUNTER", "hunter", 10.5, 1.28, 1.9, 2, 2.15, 1.02, "#b3ffc0", 320, 12, 17, 9, 15},
      {"siege", "BASTION", "siege", 3.6, .42, 3.8, 5, 3.05, 1.35, "#f0ffb3", 650, 19, 25, 9, 15},
      {"interceptor", "INTERCEPTOR", "interceptor", 16, 2.0, 1.45, 1, 1.75, .78, "#8fffee", 260, 12,
       15, 9, 15},
      {"phantom", "PHANTOM", "phantom", 12.5, 1.9, 1.25, 2, 2.0, .9, "#a0ffc8", 340, 12, 16, 9, 15},
      {"mammoth", "MAMMOTH", "mammoth", 3.1, .38, 4.2, 6, 3.3, 1.45, "#d7ff9a", 800, 21, 28, 9, 15},
      {"lynx", "LYNX • 4x4 SCOUT", "lynx", 19, 2.4, 1.5, 1, 1.85, .85, "#8fffb7", 290, 12, 17, 9,
       15},
      {"badger", "BADGER • IFV", "badger", 9.5, 1.2, 2.15, 3, 2.6, 1.1, "#b8ff99", 420, 14, 19, 9,
       15},
      {"scorpion", "SCORPION • 6x6", "scorpion", 12, 1.55, 2.0, 2, 2.4, 1.05, "#b0ffe0", 380, 13,
       18, 9, 15},
      {"hammer", "HAMMER", "hammer", 6.5, .78, 2.85, 4, 2.75, 1.18, "#d1ffb1", 580, 16, 22, 9, 15},
      {"walker", "ATLAS • WALKER", "walker", 8, 1.15, 1.25, 4, 2.4, 1, "#f4b2ff", 850, 7, 10, 10,
       19},
      {"strider", "CERBERUS • STRIDER", "walker", 11, 1.45, 1.05, 5, 2.6, 1.15, "#ffca92", 1100, 6,
       9, 12, 20},
  };
  return table;
}

int classIndex(const std::string& key) {
  const auto& table = vehicleClasses();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (key == table[i].key) return static_cast<int>(i);
  return -1;
}

const VehicleClass& classFor(int index) {
  const auto& table = vehicleClasses();
  if (index < 0 || index >= static_cast<int>(table.size())) return table[classIndex("normal")];
  return table[index];
}

}  // namespace game

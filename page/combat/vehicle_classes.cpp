/*
 * Keeps the fixed figures of the enemy vehicle classes in one table, built on first use and shared
 * by reference. A kind's enum value is its row number, so classFor reads the row directly instead
 * of searching. Reordering either the enum or the table alone would hand a vehicle another class's
 * figures.
 */
#include "combat/vehicle_classes.h"

#include <cassert>

namespace game {

const std::vector<VehicleClass>& vehicleClasses() {
  using K = VehicleKind;
  using S = VehicleShape;
  // Values follow the field order of VehicleClass. The classic row reads speed 9, turn 1.05, aim
  // 2.1, hp 2, r 2.35, scale 1, a colour, reward 270, reload 13 to 18, damage 9, shotSpeed 15. The
  // walkers hold rows 15 and 16; a new ordinary class goes before them and raises
  // ORDINARY_CLASSES.
  static const std::vector<VehicleClass> table = {
      {K::HoverScout, "hoverScout", "MANTA • HOVERCRAFT", S::Hover, 20.5, 1.75, 1.8, 1, 2.1, 1,
       hex(0x8fffee), 310, 12, 16, 4, 12},
      {K::HoverAttack, "hoverAttack", "VORTEX • HOVERCRAFT", S::Hover, 17.5, 1.35, 2.1, 2, 2.45,
       1.1, hex(0xb0ffdc), 390, 13, 18, 5, 13},
      {K::Classic, "classic", "VECTOR 80", S::Classic, 9, 1.05, 2.1, 2, 2.35, 1, hex(0x8dff92), 270,
       13, 18, 9, 15},
      {K::Fast, "fast", "SPECTRE", S::Scout, 14, 1.7, 1.65, 1, 1.8, .82, hex(0xa0ffc5), 180, 12, 16,
       9, 15},
      {K::Normal, "normal", "PATROL", S::Normal, 8, .95, 2.4, 2, 2.1, 1, hex(0x73ff87), 230, 13, 18,
       9, 15},
      {K::Heavy, "heavy", "TITAN", S::Heavy, 4.5, .52, 3.3, 4, 2.9, 1.3, hex(0xdcff9a), 500, 17, 23,
       9, 15},
      {K::Hunter, "hunter", "HUNTER", S::Hunter, 10.5, 1.28, 1.9, 2, 2.15, 1.02, hex(0xb3ffc0), 320,
       12, 17, 9, 15},
      {K::Siege, "siege", "BASTION", S::Siege, 3.6, .42, 3.8, 5, 3.05, 1.35, hex(0xf0ffb3), 650, 19,
       25, 9, 15},
      {K::Interceptor, "interceptor", "INTERCEPTOR", S::Interceptor, 16, 2.0, 1.45, 1, 1.75, .78,
       hex(0x8fffee), 260, 12, 15, 9, 15},
      {K::Phantom, "phantom", "PHANTOM", S::Phantom, 12.5, 1.9, 1.25, 2, 2.0, .9, hex(0xa0ffc8),
       340, 12, 16, 9, 15},
      {K::Mammoth, "mammoth", "MAMMOTH", S::Mammoth, 3.1, .38, 4.2, 6, 3.3, 1.45, hex(0xd7ff9a),
       800, 21, 28, 9, 15},
      {K::Lynx, "lynx", "LYNX • 4x4 SCOUT", S::Lynx, 19, 2.4, 1.5, 1, 1.85, .85, hex(0x8fffb7), 290,
       12, 17, 9, 15},
      {K::Badger, "badger", "BADGER • IFV", S::Badger, 9.5, 1.2, 2.15, 3, 2.6, 1.1, hex(0xb8ff99),
       420, 14, 19, 9, 15},
      {K::Scorpion, "scorpion", "SCORPION • 6x6", S::Scorpion, 12, 1.55, 2.0, 2, 2.4, 1.05,
       hex(0xb0ffe0), 380, 13, 18, 9, 15},
      {K::Hammer, "hammer", "HAMMER", S::Hammer, 6.5, .78, 2.85, 4, 2.75, 1.18, hex(0xd1ffb1), 580,
       16, 22, 9, 15},
      {K::Walker, "walker", "ATLAS • WALKER", S::Walker, 8, 1.15, 1.25, 4, 2.4, 1, hex(0xf4b2ff),
       850, 7, 10, 10, 19},
      {K::Strider, "strider", "CERBERUS • STRIDER", S::Walker, 11, 1.45, 1.05, 5, 2.6, 1.15,
       hex(0xffca92), 1100, 6, 9, 12, 20},
  };
  return table;
}

const VehicleClass& classFor(VehicleKind kind) {
  const auto& table = vehicleClasses();
  const auto i = static_cast<std::size_t>(kind);
  // The bound is tested first, so the kind comparison never reads past the table.
  assert(i < table.size() && table[i].kind == kind);
  return table[i];
}

}  // namespace game

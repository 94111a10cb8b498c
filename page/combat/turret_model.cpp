/*
 * Builds the turret's three meshes on the first call and returns the same set afterwards.
 */
#include "combat/turret_model.h"

#include "base/shapes.h"

namespace game {

const TurretParts& turretParts() {
  static const TurretParts parts = [] {
    TurretParts t;
    t.base =
        bevelHull(4.5, 4.5, {{0, 1, 1, 0, .12}, {1.9, .34, .34, 0, .12}, {2.12, .34, .34, 0, .12}});
    // Starts at 2.12, where the base's profile ends.
    t.head = bevelHull(2.0, 1.9, {{2.12, 1, 1, 0, .18}, {2.91, .65, .7, 0, .28}});
    t.barrel = offset(makeBox(.42, .42, 2.45, 2.39), 0, 1.63);
    return t;
  }();
  return parts;
}

}  // namespace game

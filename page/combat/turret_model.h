// The defense turret's solid parts: a footing narrowing to a column, a head
// and a barrel. Shells hit them and the turret breaks into them.
#pragma once

#include "base/mesh.h"

namespace game {

struct TurretParts {
  MeshPtr base, head, barrel;  // the base turns with the turret's heading, the rest with its aim
};
// Made once and shared.
const TurretParts& turretParts();

}  // namespace game

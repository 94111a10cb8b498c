// Hazards of the field that fly: guided missiles from turrets (and later the
// raider). Lives with the sector.
#pragma once

#include <cstdint>

#include "game/combat_types.h"

namespace game {

struct Missile {
  uint32_t id = 0;
  uint32_t launcher = 0;  // the prop id of the turret that fired it
  Attacker source;        // a copy, for the destruction sequence
  double x = 0, y = 0, z = 0;
  double dx = 0, dy = 0, dz = 1;  // unit direction
  double r = 1.05;                // m: a rocket passing this close intercepts it
  double ttl = 25, spd = 7;
};

}  // namespace game

// Free positions on the field for objects being placed.
#pragma once

namespace game {

struct Game;

struct GroundPoint {
  double x, z;
};
// A free position between min and max metres from the player.
GroundPoint spot(Game& g, double min, double max);

}  // namespace game

// Sliding movement against everything solid, shared by the player's tank and
// every enemy vehicle.
#pragma once

#include <cstdint>

namespace game {

struct Game;
struct Player;
struct Foe;

// The body that is moving, so it does not collide with itself; its current
// position decides whether it is backing out of an overlap.
struct Mover {
  enum class Kind { None, Player, Foe };
  Kind kind = Kind::None;
  uint32_t id = 0;  // the vehicle's id when kind is Foe
  double x = 0, z = 0;
};

Mover playerMover(const Game& g);
Mover foeMover(const Foe& f);

// True when a body of radius r at (x, z) would collide with the wall, a ridge
// rock, a prop, another vehicle or (for anything but the player) the player.
bool blocked(const Game& g, double x, double z, double r, const Mover& ignore);

// Moves by (dx, dz), trying the x part and then the z part alone so a body
// slides along obstacles. Returns the horizontal distance actually moved.
double move(Game& g, Player& p, double dx, double dz, double r);
double move(Game& g, Foe& f, double dx, double dz, double r);

}  // namespace game

// The player's tank drive (track commands, heading, speed, the ground and hill
// jumps) and the sliding movement against everything solid that it shares with
// every enemy vehicle.
#pragma once

#include <cstdint>

namespace game {

struct Game;
struct Player;
struct Foe;
struct Input;
struct Raider;

// The body that is moving, so it does not collide with itself; its current
// position decides whether it is backing out of an overlap.
struct Mover {
  enum class Kind { None, Player, Foe, Raider };
  Kind kind = Kind::None;
  uint32_t id = 0;  // the vehicle's id when kind is Foe
  double x = 0, z = 0;
};

Mover playerMover(const Game& g);
Mover foeMover(const Foe& f);

// True when a body of radius r at (x, z) would collide with the wall, a ridge
// rock, a prop, another vehicle, the raider, the landed lander or (for
// anything but the player) the player.
bool blocked(const Game& g, double x, double z, double r, const Mover& ignore);

// Moves by (dx, dz), trying the x part and then the z part alone so a body
// slides along obstacles. Returns the horizontal distance actually moved.
double move(Game& g, Player& p, double dx, double dz, double r);
double move(Game& g, Foe& f, double dx, double dz, double r);
double move(Game& g, Raider& o, double dx, double dz, double r);

inline constexpr double TURN_RATE = 1.9;      // radians per second at full track command
inline constexpr double FORWARD_SPEED = 17;   // m/s on a world with drive factor 1
inline constexpr double REVERSE_SPEED = 8;    // m/s
inline constexpr double JUMP_CEILING = 1.65;  // metres above the take-off ground

// Each track's command in [-1, 1] from the held keys and the sticks.
struct Tracks {
  double left = 0, right = 0;
};
Tracks trackCommands(const Input& in);

// Factors (0, 1] by which the aim assist slows a turn near a target: for the
// tracks and sticks, and for the arrow keys (asked again at each sub-step).
// The sight supplies them; without it a turn runs at full rate.
double noAssist(Game& g);
struct TurnAssist {
  double (*tracks)(Game&) = noAssist;
  double (*arrows)(Game&) = noAssist;
};

// One step of the player's tank: heading, speed, the sliding move, the ground
// under it and the tread phases.
void updateDrive(Game& g, double dt, const TurnAssist& assist = {});

// Vertical motion after the horizontal move; oldGround is the ground height
// where the step began.
void settleTank(Game& g, double dt, double oldGround);

// Throws the tank up when it is hit; heavy for meteor impacts, guided missiles,
// beacon explosions and timed charges. A tank already in the air is left alone.
void kickTank(Game& g, bool heavy);

// The engine load from this step's speed and track commands.
void updateDriveLoad(Game& g, double dt);

}  // namespace game

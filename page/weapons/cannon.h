// The player's cannon: firing with its reload, the path its shells take, and
// whether a ground target is in its reach and in view.
#pragma once

#include <optional>

#include "base/mesh.h"
#include "game/combat_types.h"

namespace game {

struct Game;

// Fires one shell when the cannon is loaded and starts the reload; false while
// it is still reloading. Called every step while fire is held and once on a press.
bool fireCannon(Game& g);

// The point of the player's shell path at horizontal distance d from the tank's
// centre: along the aim, or with useAim false along the hull with no pitch.
Vec3 cannonPathPoint(const Game& g, double d, bool useAim = true);

// A shell fired now along the aim would reach the target before any obstacle or
// the ground.
bool aimedGround(const Game& g, TargetRef o);

// Where something looks from: its eye and the heading it aims along.
struct Viewpoint {
  double x = 0, z = 0, eye = 0, heading = 0;
  bool player = false;  // the player's, whose hand-steered sight picks the point
};
Viewpoint playerViewpoint(const Game& g);
// The point of the target seen from the viewpoint that lies closest to where it
// aims; nothing when no part of it is in view.
std::optional<Vec3> exposedPoint(const Game& g, const Viewpoint& from, TargetRef o);
// The player can see some part of the target; asked often, answered once per
// step and heading.
bool visibleGround(Game& g, TargetRef o);

// Each step: the cannon fires while its key or button is held.
void fireHeld(Game& g, double dt);

}  // namespace game

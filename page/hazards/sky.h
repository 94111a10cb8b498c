// The hazards of the field taken together: their step in the update, and
// what a shot meets among them after the missiles.
#pragma once

#include "game/combat_types.h"

namespace game {

struct Game;
struct Seg;
struct Shot;

// Each step after the timers: the meteor, the UFO, the lander and its raider.
// While the Centauri sector winds down only those already present go on.
void updateHazards(Game& g, double dt);
// A shot's step against the starfighters (the player's shots), the UFO and
// the lander (rockets only), the raider and the meteor (the player's shots
// only); true when one took the shot.
bool hitSkyHazards(Game& g, const Shot& s, const Seg& seg);
// A flying hazard the plasma pulse reached is destroyed with credit.
void finishSkyTarget(Game& g, TargetRef o);

}  // namespace game

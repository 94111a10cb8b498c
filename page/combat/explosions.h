// Explosions and the debris, sparks and shards they throw into the effect list,
// and the effect particles' flight.
#pragma once

#include <cstdint>

#include "base/mesh.h"

namespace game {

struct Blocking;
struct Foe;
struct Game;
struct Player;
struct Prop;
struct Seg;

// A destroyed vehicle, the player's tank, a turret or a beacon bursts into its
// parts, chunks and sparks.
void boom(Game& g, const Foe& o);
void boom(Game& g, const Player& p);
void boom(Game& g, const Prop& o);
// A small burst of pyramids and sparks at a point.
void missileBurst(Game& g, const Vec3& at);
// A shell breaks on the obstacle that stopped its flight: shards thrown back
// out of the obstacle and one star-shaped spark where it struck.
void shatterShell(Game& g, const Seg& flight, const Blocking& obstacle);
// A cover, block or rock blown apart; crater rims and anything no longer on
// the field are left alone, so a second hit in the same step does nothing.
void destroyFigure(Game& g, uint32_t propId);

// Each step: effects fly, fall under the world's gravity, tumble, bounce and expire.
void updateEffects(Game& g, double dt);

}  // namespace game

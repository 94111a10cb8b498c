// The world's solid objects on the combat view: ridge rocks, ground objects and
// vehicles, culled by distance and drawn far to near.
#pragma once

namespace game {

struct Game;
struct Prop;

// Horizontal distance within which the object pass keeps ground objects and vehicles.
double objectReach(const Game& g);
void drawTurret(Game& g, const Prop& o);
// Objects at equal depth keep the order ridge rocks, props, vehicles.
void drawObjects(Game& g);

}  // namespace game

// The world's solid objects on the combat view: ridge rocks, ground objects and
// vehicles, culled by distance and drawn far to near.
#pragma once

namespace game {

struct Game;

// Horizontal distance within which the object pass keeps ground objects and vehicles.
double objectReach(const Game& g);
// Objects at equal depth keep the order ridge rocks, props, vehicles.
void drawObjects(Game& g);

}  // namespace game

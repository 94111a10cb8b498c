// One frame of the combat view: the layers painted back to front, the
// distance culls and the far-to-near order of the world's objects.
#pragma once

namespace game {

struct Game;

// Draws the combat view into g.combat (cleared by the caller), with the screen
// shake in play, and closes every open stroke batch.
void renderCombat(Game& g);
// The body of a frame: every layer in its fixed order.
void draw(Game& g);

// Horizontal distance within which the object pass keeps ground objects and vehicles.
double objectReach(const Game& g);

}  // namespace game

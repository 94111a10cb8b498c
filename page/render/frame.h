// One frame of the combat view: the layers painted back to front, in the order
// of one table.
#pragma once

namespace game {

struct Game;

// Draws the combat view into g.frame.combat (cleared by the caller), with the
// screen shake in play, and closes the list's open stroke batch.
void renderCombat(Game& g);
// The body of a frame: every layer in its fixed order.
void draw(Game& g);

}  // namespace game

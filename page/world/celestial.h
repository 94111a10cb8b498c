// The sky's passing sights: shooting stars and comets on their schedule.
// Simulation state, so they stop while the game is paused.
#pragma once

namespace game {

struct Game;

// A new sector's sky: nothing passing, the first streak in 8 to 17 s and the
// first comet in 35 to 85 s.
void resetCelestial(Game& g);
// Once per simulation step.
void updateCelestial(Game& g, double dt);

}  // namespace game

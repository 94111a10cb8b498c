// The computer pilot of the attract mode: it writes the demo tank's controls.
#pragma once

namespace game {
struct Game;

// Once per frame in the demo, before the simulation step: empties the held keys
// and holds the ones that drive toward, aim at and shoot the nearest target.
void demoAI(Game& g);

}  // namespace game

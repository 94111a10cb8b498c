// Shells and guided rockets in flight.
#pragma once

namespace game {

struct Game;
struct Shot;

void drawShot(Game& g, const Shot& s);

}  // namespace game

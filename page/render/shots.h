// Shells and guided rockets in flight.
#pragma once

namespace game {

struct Game;
struct Missile;
struct Shot;

void drawShot(Game& g, const Shot& s);
// A guided missile: its trail, a diamond and a square around it.
void drawIncoming(Game& g, const Missile& m);

}  // namespace game

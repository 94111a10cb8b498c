// Debris, sparks and shards in flight.
#pragma once

namespace game {

struct Game;
struct Effect;

void debris(Game& g, const Effect& q);
void drawEffects(Game& g);

}  // namespace game

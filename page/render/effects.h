// Debris, sparks and shards in flight.
#pragma once

namespace game {

struct Game;
struct Effect;

void debris(Game& g, const Effect& q);
// The star-shaped spark where a shell met a cover's shield.
void drawShieldSpark(Game& g, const Effect& q);
void drawEffects(Game& g);

}  // namespace game

// Building a sector: the fresh sector state, its layout from the campaign seed,
// the first vehicles and the hills.
#pragma once

namespace game {

struct Game;

// Builds the sector for g.run.level and g.run.premium from the campaign seed.
void makeWorld(Game& g);

}  // namespace game

// The layout of a sector's ground and sky, drawn from the sector's stream in
// the order that makes a campaign's sectors repeat exactly.
#pragma once

#include <vector>

#include "game/world_types.h"

namespace game {

struct Game;

// The feature kinds a world picks from; a doubled entry doubles its chance.
std::vector<FeatureKind> featurePoolFor(const World& w);
// Stars, the skyline ridges and the bodies in the sky.
void makeBackdrop(Game& g, const World& w);
// The terrain record, then rocks, features, landmarks, turrets, craters,
// ridge rocks and cover blocks, in that order.
void layGround(Game& g, const World& w);

}  // namespace game

// The catalogue of worlds, the rule that gives each sector index its world, the
// per-world physics factors and the inks that tint the view by world.
#pragma once

#include <cstdint>
#include <vector>

#include "base/color.h"
#include "game/world_types.h"

namespace game {

struct Game;

// The eight planets followed by the moons and Pluto: 17 entries, planets first,
// in WorldId order.
const std::vector<World>& catalogue();
inline constexpr int PLANET_COUNT = 8;
inline constexpr int WORLD_COUNT = 17;
const World& centauriWorld();
// The catalogue entry of a world (the Centauri world included).
const World& worldFor(WorldId id);

// The world of a campaign sector. index must lie in 0 .. TOTAL_LEVELS - 1.
World levelWorld(uint32_t campaignSeed, int index);
World levelWorld(const Game& g, int index);

// Physics factors of the sector's world (Earth's before the first sector).
Physics phys(const Game& g);
double tankGravity(const Game& g);

Color distantTint(const Game& g);
Color ridgeInk(const Game& g, int layer);
Color ridgeFill(const Game& g, int layer);
Color skyInk(const Game& g);
Color groundInk(const Game& g);
Color groundFeatureInk(Color col);

}  // namespace game

// The phase-shifting cover blocks: placing them, their shield cycle and the
// alert when one opens near the player.
#pragma once

#include <cstdint>
#include <optional>

#include "game/world_types.h"

namespace game {

struct Game;

// The sector's cover blocks (part of building a sector).
void addCovers(Game& g);
// Where a cover block is in its cycle; Shielding for anything that is not a cover.
CoverState coverState(const Game& g, const Prop& o);
bool protects(const Game& g, const Prop& o);
// The cover that just opened near the player and earned an alert this step.
std::optional<CoverSignal> updateCoverSignals(Game& g);

}  // namespace game

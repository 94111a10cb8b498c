// The phase-shifting cover blocks: placing them, their shield cycle and the
// alert when one opens near the player.
#pragma once

#include <cstdint>
#include <optional>

namespace game {

struct Game;
struct Prop;

// The sector's cover blocks (part of building a sector).
void addCovers(Game& g);
// 0 shielding, 1 warning, 2 open; 0 for anything that is not a cover.
int coverState(const Game& g, const Prop& o);
bool protects(const Game& g, const Prop& o);
// The cover that just opened near the player and earned an alert this step.
struct CoverSignal {
  uint32_t id;
  double pan;  // sin(bearing to the cover - heading): -1 left .. 1 right
};
std::optional<CoverSignal> updateCoverSignals(Game& g);

}  // namespace game

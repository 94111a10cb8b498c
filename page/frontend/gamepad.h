// A standard gamepad: the two sticks' vertical axes drive the two tracks, the
// right trigger fires the cannon and the left one the rocket (as the mouse
// buttons do), the left shoulder switches weapon, the right one zooms, Start pauses.
#pragma once

#include <array>

#include "game/input_types.h"

namespace game {

struct Game;

inline constexpr double PAD_DEAD_ZONE = 0.15;  // worn sticks rest a little off centre
inline constexpr double PAD_TRIGGER_DOWN = 0.5;

// What one reading means against the one before: track values and the
// buttons that went down or up since.
struct PadActions {
  std::array<double, 2> tracks{0, 0};  // left, right; forward is +
  bool cannonDown = false, cannonUp = false;
  bool rocketDown = false, rocketUp = false;
  bool cycleWeapon = false, toggleZoom = false, pause = false;
};

// A pad that disconnects reads as one at rest, so whatever it held is released.
PadActions padActions(const PadState& before, const PadState& now);

// Applies one reading to the game and keeps it as the next one's "before".
void applyPad(Game& g, const PadState& now);

}  // namespace game

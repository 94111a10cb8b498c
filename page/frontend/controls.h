// Held controls shared by the keyboard, the touch sticks and the fire buttons.
#pragma once

#include <string_view>

#include "game/input_types.h"

namespace game {

struct Game;

// The held key for a lower-case key value (" " for the space bar) or a
// pseudo-key name; false when the game does not hold that key.
bool heldKeyFor(std::string_view name, HeldKey* key);

// Releases every held key, stick and fire button, so nothing stays held across
// a pause, a lost focus or a dialog.
void clearFireInput(Game& g);

}  // namespace game

// Held controls shared by the keyboard, the touch sticks and the fire buttons.
#pragma once

namespace game {

struct Game;

// Releases every held key, stick and fire button, so nothing stays held across
// a pause, a lost focus or a dialog.
void clearFireInput(Game& g);

}  // namespace game

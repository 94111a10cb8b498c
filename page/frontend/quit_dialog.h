// The quit-mission dialog: it pauses whatever runs, keeps every other key from
// acting while open, and either returns to the menu or resumes.
#pragma once

#include <optional>

#include "frontend/controls.h"
#include "game/page_event.h"

namespace game {

// Opens the dialog during a mission or its landing and warp sequences, while alive.
void askQuitMission(Game& g);

// Closes the dialog: leaving asks to return to the menu, staying restores the
// pause state it found.
Response closeQuitMission(Game& g, bool leave);

// Sees every keydown first. While the dialog is open it answers every key
// (none reaches the game); while closed it opens the dialog on Esc or R during
// a mission. Empty when the key should go on to the game's handlers.
std::optional<Response> quitKeyGuard(Game& g, const PageEvent& e);

// A focus event: remembers which of the dialog's buttons has the focus.
void quitFocusMoved(Game& g, const PageEvent& e);

}  // namespace game

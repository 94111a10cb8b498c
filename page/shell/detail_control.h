// The detail level at work in the page: the stored choice at start-up, the
// menu's toggle, the adaptation each frame, and what a change asks of the
// canvas (the stroke cap and the backing store).
#pragma once

#include "game/game.h"
#include "game/page_event.h"

namespace game {

// Start-up: the stored setting, the menu's label and the stroke cap.
void startDetail(Game& g);
// Hands the level in force to the combat canvas: its stroke cap and its
// backing store (the rest of the layout stays as measured).
void applyDetail(Game& g);
// The player's choice of setting, stored, shown and in force at once.
void chooseDetail(Game& g, DetailSetting setting);
// The menu's toggle: chooseDetail with the next setting.
void toggleDetail(Game& g);
// One animation frame at time stamp t: the adaptation, applied when it moves.
void detailFrame(Game& g, double t);
// Visibility and window focus, which the adaptation waits for.
void detailActivity(Game& g, const PageEvent& e);

}  // namespace game

// The two touch sticks, one track each: a finger grabs a stick and drags it up
// for forward, down for reverse.
#pragma once

#include "frontend/controls.h"
#include "game/page_event.h"

namespace game {

// The track value for a pointer y CSS pixels below the top of a stick this
// high: full deflection 35 % of the height from the centre, up is forward, and
// exactly 0 within 9 % of full travel.
double stickValue(double y, double height);

// A pointer event on the stick of this track (0 left, 1 right).
Response stickPointer(Game& g, int track, const PageEvent& e);

}  // namespace game

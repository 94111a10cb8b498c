// The mouse and touch on the scene and on the console's hold-to-fire buttons.
#pragma once

#include "frontend/controls.h"
#include "game/page_event.h"

namespace game {

// A pointer event on a hold-to-fire button (laser, rocket, cannon).
Response fireButtonPointer(Game& g, Weapon w, const PageEvent& e);

// A pointer or wheel event on the scene canvas.
Response scenePointer(Game& g, const PageEvent& e);

// A mouse button released or a pointer cancelled anywhere in the page: the
// mouse's fire controls let go wherever the pointer went.
void releaseMouseFire(Game& g, const PageEvent& e);

}  // namespace game

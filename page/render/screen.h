// Flat drawing in screen pixels on the combat view.
#pragma once

#include <initializer_list>

#include "base/color.h"
#include "base/draw_list.h"
#include "game/render_types.h"

namespace game {

struct Game;

// Fills the whole view.
void fillScreen(Game& g, Color color);
// One open polyline stroked at width 1.
void screenPolyline(DrawList& d, std::initializer_list<ScreenPoint> points, Color color);

}  // namespace game

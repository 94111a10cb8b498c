// The ground grid under the combat view.
#pragma once

#include "base/color.h"

namespace game {

struct Game;

// The ground grid around (cx, cz); flat runs merge into single strokes and
// hills get extra fine lines.
void drawTerrainGrid(Game& g, double cx, double cz, double extent, double step, Color color);

}  // namespace game

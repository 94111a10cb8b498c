// The ground grid under the combat view.
#pragma once

#include <string_view>

namespace game {

struct Game;

// The ground grid around (cx, cz); flat runs merge into single strokes and
// hills get extra fine lines.
void drawTerrainGrid(Game& g, double cx, double cz, double extent, double step,
                     std::string_view colour);

}  // namespace game

// Text on a canvas: one line of monospace text, plain or fitted to a width.
#pragma once

#include <string_view>

#include "base/draw_list.h"

namespace game {

struct Game;

// One line of monospace text at the given pixel size.
void text(DrawList& d, std::string_view s, double x, double y, double size = 12,
          TextAlign align = TextAlign::Left, std::string_view colour = "#91ffa1");
void text(Game& g, std::string_view s, double x, double y, double size = 12,
          TextAlign align = TextAlign::Left, std::string_view colour = "#91ffa1");
// The same, compressed by the canvas to at most max(1, maxWidth) pixels.
void fittedText(DrawList& d, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align = TextAlign::Left);
void fittedText(Game& g, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align = TextAlign::Left);

}  // namespace game

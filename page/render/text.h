// Text on a canvas: one line of monospace text, plain or fitted to a width.
#pragma once

#include <string_view>

#include "base/color.h"
#include "base/draw_list.h"

namespace game {

// One line of monospace text at the given pixel size.
void text(DrawList& d, std::string_view s, double x, double y, double size = 12,
          TextAlign align = TextAlign::Left, Color color = hex(0x91ffa1));
// The same, compressed by the canvas to at most max(1, maxWidth) pixels.
void fittedText(DrawList& d, std::string_view s, double x, double y, double size, Color color,
                double maxWidth, TextAlign align = TextAlign::Left);

}  // namespace game

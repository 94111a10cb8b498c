// The sight: where the player's weapons aim on the screen. Lives for one sector.
#pragma once

#include <cmath>
#include <optional>

namespace game {

struct PointerSpot {
  double x = 0, y = 0;  // pointer position over the canvas, CSS pixels
};

struct Sight {
  bool mouseAim = false;           // steered by hand since the first qualifying pointer move
  double mouseX = 0, mouseY = 0;   // wanted position in band units, -1 .. 1
  double aimX = 0, aimY = 0;       // smoothed position in band units
  double lastAimMove = -INFINITY;  // page time (ms) of the last pointer move
  std::optional<PointerSpot> lastPointer;
  std::optional<double> autoSightY;  // smoothed automatic row for the rocket
};

}  // namespace game

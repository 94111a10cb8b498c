// The warp's picture: a wire-frame tunnel rushing past, radial streaks, a glow
// at its far end and the destination's title band with its progress.
#pragma once

#include <string>

#include "base/draw_list.h"

namespace game {

inline constexpr double WARP_DURATION = 5.4;  // s from the portal to the landing
inline constexpr double WARP_ARRIVAL = 4.65;  // s: the destination is built behind the tunnel

struct WarpCaption {
  std::string title;  // "WARP TO " and the destination
  int level = 0;      // 1-based sector of the destination
  bool arrived = false;
};

// Draws the warp at this age into d, a canvas of W × H CSS pixels whose
// backing store is `scale` times larger.
void drawWarpTunnel(DrawList& d, const WarpCaption& c, double age, double W, double H,
                    double scale);

}  // namespace game

// Render-side records: the replay camera that may replace the player's eye, and
// the eye of a frame with its sines taken once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/mesh.h"

namespace game {

// A point on the view in CSS pixels, origin top left, y down.
struct ScreenPoint {
  double x, y;
};

// A page element's box over the combat view, CSS pixels from the view's corner:
// the console slots the radar and the scanner are drawn into.
struct SlotRect {
  double x = 0, y = 0, w = 0, h = 0;
};

// A line of text placed on the view this frame: its box in CSS pixels.
struct TextBox {
  double x0, y0, x1, y1;
};

struct ReplayCam {
  double x, y, z, a, pitch;
};

// The eye of the current frame (the player's, or the replay camera while set):
// for drawing many points against one view.
struct View {
  // World point to camera space: x right, y up, z depth (metres).
  Vec3 operator()(const Vec3& p) const {
    const double dx = p.x - x, dz = p.z - z;
    if (replay) {
      const double dy = p.y - y, f = dx * si + dz * co;
      return {dx * co - dz * si, dy * cp + f * sp, f * cp - dy * sp};
    }
    return {dx * co - dz * si, p.y - EYE_ABOVE_BASE - lift, dx * si + dz * co};
  }

  static constexpr double EYE_ABOVE_BASE = 2.45;
  bool replay = false;
  double x = 0, y = 0, z = 0, lift = 0, heading = 0, pitch = 0;
  double si = 0, co = 1, cp = 1, sp = 0;
};

// A point of the menu logo in logo units (y down).
struct LogoPoint {
  double x, y;
};

// One extruded letter of the logo: closed outlines (the first the outer
// contour, later ones its counters) and the depth they are pulled back by.
struct GlyphMesh {
  std::vector<std::vector<LogoPoint>> loops;
  double depth = 0;
};

// The menu logo's fly-in and what was last drawn.
struct Logo {
  std::vector<GlyphMesh> meshes;
  double start = 0;    // page clock (ms) when the fly-in began
  bool done = false;   // the fly-in has reached its final pose
  std::string size;    // the layout the last frame was drawn for
  double ratio = 0;    // the device pixel ratio it was drawn at
  uint64_t draws = 0;  // frames drawn on the logo canvas since start-up
};

}  // namespace game

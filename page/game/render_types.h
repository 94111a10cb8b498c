// Render-side records: the replay camera that may replace the player's eye, and
// the eye of a frame with its sines taken once.
#pragma once

#include <cmath>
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

// How much the browser is asked to draw for the combat view, most first. A
// machine that rasterises the canvas in software cannot keep wide strokes at
// sixty frames a second, so the page steps down while frames come too slowly.
enum class DetailLevel : uint8_t {
  Full = 1,           // the look as designed
  Hairline = 2,       // every stroke at most one device pixel wide
  LowResolution = 3,  // hairlines, and fewer backing pixels on a dense screen
};

// The player's choice: follow the delivered rate, or one level held fixed.
enum class DetailSetting : uint8_t { Auto, Full, Hairline, LowResolution };

// The detail in force and what the adaptation has seen. Rates are judged over
// windows of whole frames of about a second, from the animation frames' time
// stamps, only while the page is visible and has the focus.
struct Detail {
  DetailSetting setting = DetailSetting::Auto;
  DetailLevel level = DetailLevel::Full;
  bool visible = true, focused = true;
  double windowStartMs = NAN;  // the current window's first time stamp
  double lastMs = NAN;         // the previous frame's time stamp
  int windowFrames = 0;
  double settleUntilMs = NAN;  // frames before this are not judged (start-up, a change)
  double lastChangeMs = NAN;   // when the adaptation last changed the level
  double lastUpMs = NAN;       // when it last stepped up
  int slowWindows = 0;         // consecutive windows below the wanted rate
  int fastWindows = 0;         // consecutive windows with headroom
  int headroomWindows = 30;    // how many of those a step up waits for; doubles after a failed one
  double lastRate = 0;         // the last window's frames per second
  int changes = 0;             // level changes made by the adaptation
};

}  // namespace game

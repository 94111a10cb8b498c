// The menu's logo: the product name in extruded block capitals of our own
// design, flying up into its slot on a canvas of its own over the menu.
#pragma once

#include <vector>

#include "game/render_types.h"

namespace game {

struct Game;

inline constexpr double LOGO_FLY_MS = 3100;  // the fly-in's length
inline constexpr double LOGO_DEPTH = 37;     // extrusion, in logo units

// A letter of the logo on its 6 x 8 grid (y down): closed outlines, the outer
// contour first, counters after.
struct Glyph {
  char letter;
  std::vector<std::vector<LogoPoint>> loops;
};
const std::vector<Glyph>& logoGlyphs();

// One mesh per letter of both lines, in logo units centred on x = 0. Once at start-up.
std::vector<GlyphMesh> buildLogo();
// Where the logo's canvas (it covers the menu) and its slot lie on the page.
struct LogoBox {
  double left = 0, top = 0, width = 0, height = 0;
};
struct LogoLayout {
  LogoBox menu, slot;
};
// Reads the layout the logo is drawn for. A frame reads it before writing to
// the page: a read after a write makes the browser lay the page out again in
// the middle of the frame.
LogoLayout measureLogo();
// Whether the logo needs its layout read this frame: during the fly-in, after
// a resize of the menu (see resize) and at a new device pixel ratio. At rest
// it reads nothing, since every read in a frame may make the browser bring the
// page's style up to date first.
bool logoWantsLayout(const Game& g);

// Restarts the fly-in from now and draws its first frame.
void animateLogo(Game& g);
// Draws the logo for page time t (ms) while the menu shows: every frame of the
// fly-in, then only when the layout it was drawn for changes. Reduced motion
// shows the final pose at once.
void drawLogoFrame(Game& g, double t, const LogoLayout& layout);

}  // namespace game

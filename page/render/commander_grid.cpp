/*
 * Paints one frame of a looping animation into g.frame.commanderGrid. Positions are worked out
 * afresh from t and the element's measured size, so no motion is carried from one call to the
 * next. The bitmap is sized in device pixels, while the drawing stays in CSS pixels under a
 * scaling transform. Paint order matters: background, floor, cubes, then the translucent scan bar
 * over them.
 */
#include "render/commander_grid.h"

#include <cmath>

#include "base/host.h"
#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double MAX_RATIO = 2;
constexpr double HORIZON = .39;  // of the height
constexpr int GRID_HALF = 14;    // floor lines each side of the centre
constexpr int CROSS_LINES = 20;
constexpr double STREAM_RATE = .00045;  // cross-line phase per ms
constexpr double CUBE_SPIN = .0003;     // rad per ms
constexpr double CUBE_SQUASH = .7;
constexpr double SCAN_RATE = .045;  // px per ms
constexpr double SCAN_HEIGHT = 3;
constexpr Color BACKGROUND = hex(0x010804);
constexpr Color GRID = hex(0x236137);
constexpr Color CUBE = hex(0x378a50);
constexpr Color SCAN = hexAlpha(0x74f994, 0x12);

// A cube of half-edge s centred at (cx, cy), turned about the vertical axis.
void drawCube(DrawList& d, double cx, double cy, double s, double angle) {
  const double c = math::cos(angle), sn = math::sin(angle);
  ScreenPoint corners[8];
  for (int k = 0; k < 8; ++k) {
    const double x = (k & 1 ? 1 : -1) * s, y = (k & 2 ? 1 : -1) * s, z = (k & 4 ? 1 : -1) * s;
    const double xr = x * c - z * sn, zr = x * sn + z * c;
    // Nearer corners grow and farther ones shrink. zr stays within about 1.41 * s, so the divisor
    // runs from .65 to 1.35 and cannot reach zero.
    const double f = 1 / (1 + zr / (4 * s));
    corners[k] = {cx + xr * f, cy + y * CUBE_SQUASH * f};
  }
  // The twelve edges join corners that differ in one coordinate.
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(a & bit))
        d.segment(corners[a].x, corners[a].y, corners[a | bit].x, corners[a | bit].y, CUBE, 1);
}
}  // namespace

void drawCommander(Game& g, double t) {
  if (!g.page.gate.open || g.page.dom.detached || !std::isfinite(t)) return;
  double w = 0, h = 0;
  host::elementSize("commanderGrid", &w, &h);
  if (!(w > 0 && h > 0)) return;
  const double dpr = host::devicePixelRatio();
  const double ratio = std::fmin(dpr > 0 ? dpr : 1, MAX_RATIO);
  CanvasDrawing& out = g.frame.commanderGrid;
  out.width = static_cast<int>(roundHalfUp(w * ratio));
  out.height = static_cast<int>(roundHalfUp(h * ratio));

  DrawList& d = out.list;
  d.clear();
  d.setTransform(ratio, 0, 0, ratio, 0, 0);
  d.fillStyle(BACKGROUND);
  d.fillRect(0, 0, w, h);

  const double horizon = HORIZON * h, cx = w / 2;
  for (int i = -GRID_HALF; i <= GRID_HALF; ++i)
    d.segment(cx + .027 * i * w, horizon, cx + .17 * i * w, h, GRID, 1);
  double phase = std::fmod(STREAM_RATE * t, 1);
  // fmod keeps the sign of t, so a negative time needs this to bring the phase back to 0 .. 1.
  if (phase < 0) phase += 1;
  for (int j = 0; j < CROSS_LINES; ++j) {
    const double v = (j + phase) / CROSS_LINES;
    // Squaring v crowds the lines at the horizon and spreads them towards the viewer: halfway, v =
    // .5, is only a quarter of the way down. When phase wraps, line j takes over the place of line
    // j + 1, so no jump shows.
    const double y = horizon + (h - horizon) * v * v;
    d.segment(0, y, w, y, GRID, 1);
  }

  const double half = std::fmin(w, h) * .085;
  for (int k = 0; k < 4; ++k)
    drawCube(d, (k % 2 ? .83 : .17) * w, (k < 2 ? .21 : .73) * h, half, CUBE_SPIN * t + k);

  double scan = std::fmod(SCAN_RATE * t, h);
  if (scan < 0) scan += h;
  d.fillStyle(SCAN);
  d.fillRect(0, scan, w, SCAN_HEIGHT);
  d.finish();
  out.drawn = true;
}

}  // namespace game

/*
 * Draws the player's two tank tracks in the bottom corners of the combat view as a wireframe with
 * dark filled plates. One side profile serves both tracks: TrackBox.at bends its points into a
 * fixed fake perspective, and the right track is the left one mirrored through base and sign.
 * drawPlayerTracks sizes the boxes and passes each side its own phase, which alone animates the
 * wheels and links. Within a track, later strokes cover earlier ones, so plates come first, then
 * edges, wheels, links and guard.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/hud.h"
#include "world/view.h"

namespace game {

namespace {
// The track's side profile (z forward, y up), in track units.
constexpr std::array<ScreenPoint, 10> PROFILE = {{{0, .10},
                                                  {3.85, .10},
                                                  {4.35, .30},
                                                  {4.50, .64},
                                                  {4.24, .99},
                                                  {3.85, 1.12},
                                                  {.36, 1.12},
                                                  {-.13, .88},
                                                  {-.27, .53},
                                                  {-.16, .22}}};
constexpr int LINKS = 32;
// LINK_SPAN is in loop fractions: links start 1/32 = .03125 apart and cover .018, so a gap stays
// between neighbours. LINK_FLOOR is a height in track units.
constexpr double LINK_SPAN = .018, LINK_FLOOR = .26;

// base is the screen edge the track hangs from and sign the way inwards, so {0, 1} grows
// rightwards from the left edge and {W, -1} leftwards from the right.
struct TrackBox {
  double base, sign, w, h, W, H;
  // A track point (x across from the outer side, y up, z forward) on screen.
  ScreenPoint at(double x, double y, double z) const {
    // k shrinks with distance and t slides the point inwards and up. At z = 0, k is 1 and the
    // track spans .08 to .77 of w; at z = 4.5, k is about .53 and it spans about .47 to .83. The
    // clamp stops points behind z = -.25 from growing further.
    const double k = 1 / (1 + .20 * std::max(-.25, z));
    const double t = (1 - k) / .48;
    return {base + sign * w * (.08 + .39 * t + .69 * x * k), H + h * (.12 - .72 * t - .40 * y * k)};
  }
};

void line(DrawList& d, const ScreenPoint& a, const ScreenPoint& b) {
  d.moveTo(a.x, a.y);
  d.lineTo(b.x, b.y);
}

double profileLength() {
  double total = 0;
  for (std::size_t i = 0; i < PROFILE.size(); ++i) {
    const ScreenPoint& a = PROFILE[i];
    const ScreenPoint& b = PROFILE[(i + 1) % PROFILE.size()];
    total += math::hypot(b.x - a.x, b.y - a.y);
  }
  return total;
}

// The profile point at arc parameter u (0 .. 1, wrapping).
ScreenPoint alongProfile(double u, double total) {
  // Subtracting the floor wraps any u into one lap, so u + LINK_SPAN may run past 1. The walk then
  // uses up the distance edge by edge; if rounding leaves a remainder after the last edge, the
  // loop's start is the right answer.
  double rest = (u - std::floor(u)) * total;
  for (std::size_t i = 0; i < PROFILE.size(); ++i) {
    const ScreenPoint& a = PROFILE[i];
    const ScreenPoint& b = PROFILE[(i + 1) % PROFILE.size()];
    const double len = math::hypot(b.x - a.x, b.y - a.y);
    if (rest <= len) return {a.x + (b.x - a.x) * rest / len, a.y + (b.y - a.y) * rest / len};
    rest -= len;
  }
  return PROFILE[0];
}

void drawTrack(DrawList& d, const TrackBox& b, double phase) {
  const std::size_t n = PROFILE.size();
  d.lineWidth(.9);
  d.fillStyle(hexAlpha(0x04100a, 0xe8));
  d.strokeStyle(hex(0x397e4d));
  // Each profile edge becomes a plate from the outer side (x = 0) to the inner side (x = 1).
  // Nothing is depth sorted: PROFILE's order puts the ground run down first and the top run and
  // rear over it.
  for (std::size_t i = 0; i < n; ++i) {
    const ScreenPoint& p = PROFILE[i];
    const ScreenPoint& q = PROFILE[(i + 1) % n];
    const ScreenPoint c[] = {b.at(0, p.y, p.x), b.at(0, q.y, q.x), b.at(1, q.y, q.x),
                             b.at(1, p.y, p.x)};
    d.beginPath();
    d.moveTo(c[0].x, c[0].y);
    for (int k = 1; k < 4; ++k) d.lineTo(c[k].x, c[k].y);
    d.closePath();
    d.fill();
    d.stroke();
  }
  d.lineWidth(1.45);
  for (const double x : {0.0, 1.0}) {
    d.strokeStyle(x == 0 ? hex(0x478d58) : hex(0x83ef98));
    d.beginPath();
    for (std::size_t i = 0; i <= n; ++i) {
      const ScreenPoint s = b.at(x, PROFILE[i % n].y, PROFILE[i % n].x);
      if (i == 0) {
        d.moveTo(s.x, s.y);
      } else {
        d.lineTo(s.x, s.y);
      }
    }
    d.stroke();
  }
  // Road wheels on the inner face, turning with the track.
  for (int j = 0; j < 6; ++j) {
    // Six wheels sit .73 apart from z = .20 to 3.85, the two end ones larger. Their x of 1.015
    // keeps them just clear of the inner face.
    const double z = .20 + .73 * j, y = .55, r = (j == 0 || j == 5) ? .46 : .39;
    d.strokeStyle(hex(0x559d66));
    d.lineWidth(.85);
    d.beginPath();
    for (const double k : {1.0, .66, .23}) {
      for (int i = 0; i <= 12; ++i) {
        const double a = i * TAU / 12;
        const ScreenPoint s = b.at(1.015, y + math::sin(a) * r * k, z + math::cos(a) * r * k);
        if (i == 0) {
          d.moveTo(s.x, s.y);
        } else {
          d.lineTo(s.x, s.y);
        }
      }
    }
    d.stroke();
    d.strokeStyle(hex(0x38794d));
    d.lineWidth(.7);
    d.beginPath();
    for (int i = 0; i < 5; ++i) {
      // One unit of phase is a full turn of the spokes. A growing phase carries the wheel's lowest
      // point forward, the same way the links move along the ground run.
      const double a = i * TAU / 5 + TAU * phase;
      line(d, b.at(1.015, y, z),
           b.at(1.015, y + math::sin(a) * r * .83, z + math::cos(a) * r * .83));
    }
    d.stroke();
  }
  const double total = profileLength();
  for (int i = 0; i < LINKS; ++i) {
    const double u = static_cast<double>(i) / LINKS + .30 * phase;
    const ScreenPoint p = alongProfile(u, total), q = alongProfile(u + LINK_SPAN, total);
    // Links that start on the ground run or just above it are skipped; with PROFILE's lowest
    // points at .10, this leaves the front, top and rear.
    if (p.y < LINK_FLOOR) continue;
    d.strokeStyle(hex(0x79d98a));
    d.lineWidth(1);
    d.beginPath();
    const ScreenPoint c[] = {b.at(0, p.y, p.x), b.at(0, q.y, q.x), b.at(1, q.y, q.x),
                             b.at(1, p.y, p.x)};
    d.moveTo(c[0].x, c[0].y);
    for (int k = 1; k < 4; ++k) d.lineTo(c[k].x, c[k].y);
    d.closePath();
    d.stroke();
    d.strokeStyle(hex(0xa4ffb4));
    d.lineWidth(.85);
    d.beginPath();
    for (const double x : {.12, .88}) line(d, b.at(x, p.y, p.x), b.at(x, q.y, q.x));
    d.stroke();
  }
  d.strokeStyle(hex(0x9aeaa5));
  d.lineWidth(1.3);
  d.beginPath();
  // Points are {x, y, z}: forward along the outer edge, across the front and back along the inner
  // edge, all above the profile's top of 1.12. The path stays open at the rear.
  const double guard[][3] = {{.05, 1.18, .15}, {.05, 1.18, 3.8}, {.19, 1.30, 4.0},
                             {.85, 1.30, 4.0}, {.98, 1.18, 3.8}, {.98, 1.18, .15}};
  for (int i = 0; i < 6; ++i) {
    const ScreenPoint s = b.at(guard[i][0], guard[i][1], guard[i][2]);
    if (i == 0) {
      d.moveTo(s.x, s.y);
    } else {
      d.lineTo(s.x, s.y);
    }
  }
  d.stroke();
}
}  // namespace

void drawPlayerTracks(Game& g) {
  if (g.page.mode != Mode::Play || opticalZoom(g) > 1) return;
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  // The track box is a quarter of the canvas until the caps take over, at 992 px of width and 672
  // px of height.
  const double w = std::min(.25 * W, 248.0), h = std::min(.25 * H, 168.0);
  d.save();
  d.lineCap(1);
  d.lineJoin(1);
  drawTrack(d, {0, 1, w, h, W, H}, g.run.trackPhase[0]);
  drawTrack(d, {W, -1, w, h, W, H}, g.run.trackPhase[1]);
  d.restore();
}

}  // namespace game

/*
 * Draws the warp as a pure function of its age, with no state kept between frames. drawWarpTunnel
 * turns the age into a fade and a Tunnel of shared values, then paints rings, streaks, glow and
 * title in that order, each over the last. The rings' distance and turn are quadratic in age, so
 * the flight speeds up as it goes.
 */
#include "render/warp_tunnel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/text.h"

namespace game {

namespace {
constexpr int RINGS = 23, RING_POINTS = 32, STREAKS = 96;

double fraction(double v) {
  return v - std::floor(v);
}

struct Tunnel {
  double cx, cy, diag, travel, spin, age, W, H;
};

// Point k of ring j, the ring bent further off the centre the deeper it lies.
ScreenPoint ringPoint(const Tunnel& t, int j, int k) {
  // Depth runs from j + 1 down towards j while travel gains 1, then jumps back, so each ring takes
  // over the place of the one in front. Ring 0 nears z = 0, where its radius is about 1.2
  // diagonals and it has left the view.
  const double z = j + 1 - fraction(t.travel);
  const double a = TAU * k / RING_POINTS + t.spin + .10 * z;
  const double r = t.diag * .83 / (z + .68) * (1 + .065 * math::sin(5 * a + .6 * z));
  // Nearer rings stay close to the centre and the sway reaches full strength at depth 18, which
  // curves the tunnel's far end.
  const double bend = std::min(z / 18, 1.0);
  const double bx = bend * .11 * t.W * math::sin(.25 * z + .9 * t.age);
  const double by = bend * .08 * t.H * math::cos(.22 * z + .7 * t.age);
  return {t.cx + bx + r * math::cos(a), t.cy + by + .88 * r * math::sin(a)};
}

void drawRings(DrawList& d, const Tunnel& t) {
  // The points are computed before any drawing because each ring's ribs also need the next deeper
  // ring.
  std::vector<std::vector<ScreenPoint>> rings(RINGS);
  for (int j = 0; j < RINGS; ++j)
    for (int k = 0; k < RING_POINTS; ++k) rings[j].push_back(ringPoint(t, j, k));
  // Far to near, so closer rings are stroked over deeper ones.
  for (int j = RINGS - 1; j >= 0; --j) {
    d.strokeStyle(j % 3 == 0 ? hex(0x84f7dc) : hex(0x298cb3));
    d.lineWidth(j < 4 ? 1.8 : 1);
    d.beginPath();
    for (int k = 0; k < RING_POINTS; ++k) {
      if (k == 0) {
        d.moveTo(rings[j][k].x, rings[j][k].y);
      } else {
        d.lineTo(rings[j][k].x, rings[j][k].y);
      }
    }
    d.closePath();
    d.stroke();
    if (j + 1 >= RINGS) continue;
    d.strokeStyle(j % 2 == 1 ? hex(0x20587e) : hex(0x3ca2ae));
    d.lineWidth(.85);
    d.beginPath();
    // Every fourth of the 32 points gives eight ribs between neighbouring rings.
    for (int k = 0; k < RING_POINTS; k += 4) {
      d.moveTo(rings[j][k].x, rings[j][k].y);
      d.lineTo(rings[j + 1][k].x, rings[j + 1][k].y);
    }
    d.stroke();
  }
}

void drawStreaks(DrawList& d, const Tunnel& t) {
  // A path takes one stroke style, hence a pass for the dim streaks and one for every fifth,
  // bright one.
  for (const bool bright : {false, true}) {
    d.strokeStyle(bright ? hex(0xa7fff5) : rgba(81, 168, 216, .55));
    d.lineWidth(bright ? 1.4 : .75);
    d.beginPath();
    for (int i = 0; i < STREAKS; ++i) {
      if ((i % 5 == 0) != bright) continue;
      const double a = 2.39996323 * i + .22 * t.spin;
      const double z = fraction(.61803399 * i + .14 * t.travel);
      // The start moves from .044 to .72 of the diagonal as z goes from 0 to 1, so a streak is off
      // the canvas before it wraps back to the middle.
      const double inner = (.065 + z * z) * .68 * t.diag;
      const double len = (.015 + .14 * z * z) * t.diag * (.65 + .12 * t.age);
      d.moveTo(t.cx + inner * math::cos(a), t.cy + inner * math::sin(a));
      d.lineTo(t.cx + (inner + len) * math::cos(a), t.cy + (inner + len) * math::sin(a));
    }
    d.stroke();
  }
}

void drawTitle(DrawList& d, const WarpCaption& c, double age, double W, double H) {
  // The divisor grows with the title's length, so long titles shrink. With 16 characters at 1280 ×
  // 720 the limits are 49, 103 and 68, giving 49; the floor of 16 wins over all of them.
  const double size = std::max(16.0, std::min({49.0, W / (.65 * c.title.size() + 2), .095 * H}));
  const double base = .49 * H;
  d.fillStyle(hexAlpha(0x001014, 0xe8));
  d.fillRect(.06 * W, base - 1.15 * size, .88 * W, 2.9 * size);
  d.fillStyle(hex(0x4bbaa9));
  d.fillRect(.1 * W, base - 1.15 * size, .8 * W, 1);
  d.fillRect(.1 * W, base + 1.75 * size, .8 * W, 1);
  // The saved state keeps the title's shadow off the caption and the progress bar.
  d.save();
  d.shadowColor(hex(0x69dccc));
  d.shadowBlur(8);
  d.font("bold " + numberText(size) + "px monospace");
  d.fillStyle(hex(0xbdfff0));
  d.fillText(c.title, W / 2, base, NAN, TextAlign::Center);
  d.restore();
  text(d,
       "SECTOR " + std::to_string(c.level) + " / 1000   •   " +
           (c.arrived ? "ARRIVAL" : "HYPERSPACE TRANSIT"),
       W / 2, base + .7 * size, std::max(10.0, std::min(15.0, .38 * size)), TextAlign::Center,
       hex(0x84d7d1));
  const double barW = .58 * W, barY = base + 1.25 * size;
  d.fillStyle(hex(0x153b40));
  d.fillRect((W - barW) / 2, barY, barW, 3);
  d.fillStyle(hex(0x8affdf));
  // The bar is full at WARP_ARRIVAL, before the warp ends, and the clamp holds it there.
  d.fillRect((W - barW) / 2, barY, barW * clamp(age / WARP_ARRIVAL, 0, 1), 3);
}
}  // namespace

void drawWarpTunnel(DrawList& d, const WarpCaption& c, double age, double W, double H,
                    double scale) {
  d.setTransform(scale, 0, 0, scale, 0, 0);
  d.clearRect(0, 0, W, H);
  // Rises from .05 to 1 in the first .35 s, then falls from WARP_ARRIVAL to 0 at 4.65 + .75 = 5.4
  // s, which is WARP_DURATION.
  const double alpha = age < .35            ? .05 + .95 * age / .35
                       : age < WARP_ARRIVAL ? 1
                                            : std::max(0.0, 1 - (age - WARP_ARRIVAL) / .75);
  d.save();
  d.globalAlpha(alpha);
  d.fillStyle(hex(0x01070e));
  d.fillRect(0, 0, W, H);
  const double diag = math::hypot(W, H);
  const Tunnel t{.5 * W + .055 * W * math::sin(1.35 * age),
                 .49 * H + .045 * H * math::sin(1.8 * age),
                 diag,
                 3.1 * age + 1.45 * age * age,
                 .92 * age + .12 * age * age,
                 age,
                 W,
                 H};
  drawRings(d, t);
  drawStreaks(d, t);
  const int glow = d.radialGradient(t.cx, t.cy, 0, t.cx, t.cy, .18 * diag);
  d.gradientStop(glow, 0, rgba(172, 255, 247, .35));
  d.gradientStop(glow, 1, rgba(172, 255, 247, 0));
  d.fillGradient(glow);
  d.fillRect(t.cx - .18 * diag, t.cy - .18 * diag, .36 * diag, .36 * diag);
  drawTitle(d, c, age, W, H);
  d.restore();
}

}  // namespace game

/*
 * Paints the sky and the far land round the horizon: gas bands, stars, constellations, planets,
 * passing streaks and comets, and three layers of ridges. A SkyView holds the frame's horizon,
 * focal length and heading; bearingX uses it to turn an azimuth into a column or to reject what is
 * too far off the heading. Heights are mostly fractions of the view's height above the horizon
 * row. Motion comes from the run's clock, while a planet's craters and shading come from a
 * generator seeded afresh on each draw, so they hold still between frames.
 */
#include "render/sky.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "base/rng.h"
#include "game/game.h"
#include "render/text.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr int RIDGE_SAMPLES = 180;

Color withAlpha(Color c, double a) {
  return rgba(c.red(), c.green(), c.blue(), a);
}

// The sky's frame: the horizon row, the focal length and the heading.
struct SkyView {
  double W, H, horizon, f, heading;
};

SkyView skyView(const Game& g) {
  return {g.page.W, g.page.H, g.page.H * HORIZON_ROW, focal(g), viewOf(g).heading};
}

// Screen x of an azimuth; nothing beyond `limit` radians off the heading.
std::optional<double> bearingX(const SkyView& v, double azimuth, double limit) {
  const double off = wrap(azimuth - v.heading);
  if (std::fabs(off) > limit) return std::nullopt;
  // The tangent needs limit to stay below a quarter turn, about 1.57; past that, things behind
  // would appear in front. With W 800 and f 600, .25 rad off the heading lands at 400 + 153 = 553.
  return v.W / 2 + math::tan(off) * v.f;
}

// The clip stays in force until the caller's restore, so call it between save and restore.
void clipToSky(DrawList& d, const SkyView& v) {
  d.beginPath();
  d.rect(0, 0, v.W, std::max(0.0, v.horizon));
  d.clip();
}

struct Figure {
  const char* name;
  double azimuth, height;
  std::vector<ScreenPoint> points;  // azimuth and height offsets
  std::vector<std::pair<int, int>> edges;
};

const std::vector<Figure>& constellations() {
  static const std::vector<Figure> figures = {
      {"BIG DIPPER",
       .04,
       .31,
       {{-.28, .02},
        {-.20, .045},
        {-.12, .025},
        {-.025, -.005},
        {.065, .015},
        {.09, -.075},
        {-.005, -.09}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 3}}},
      {"ORION",
       1.65,
       .30,
       {{-.13, .13},
        {.13, .10},
        {-.055, .025},
        {0, .01},
        {.055, -.005},
        {-.12, -.14},
        {.13, -.12},
        {.005, -.065},
        {.025, -.09},
        {-.02, .18}},
       {{0, 2}, {1, 4}, {2, 3}, {3, 4}, {2, 5}, {4, 6}, {3, 7}, {7, 8}, {0, 9}, {9, 1}}},
  };
  return figures;
}

void ellipseArc(DrawList& d, double rx, double ry, double a0, double a1) {
  d.beginPath();
  d.ellipse(0, 0, rx, ry, 0, a0, a1);
  d.stroke();
}

// With y downwards the front half, 0 to PI, is the lower one. The caller draws the back half, then
// the disc, then the front, which makes the rings pass round it.
void rings(DrawList& d, double r, Color c, double alpha, bool front) {
  d.strokeStyle(withAlpha(c, alpha));
  for (int k = 0; k < 4; ++k)
    ellipseArc(d, (1.55 + .18 * k) * r, (.31 + .045 * k) * r, front ? 0 : PI, front ? PI : TAU);
}

// Only builds the path, for the caller to fill, stroke or clip. It runs down the outer edge and
// back up a second arc squeezed to lit of the width, so a larger lit leaves a thinner crescent: at
// .12 it covers .88 of the radius, at .88 just .12.
void crescent(DrawList& d, double r, double lit, double side) {
  d.beginPath();
  for (int i = 0; i <= 48; ++i) {
    const double a = -PI / 2 + PI * i / 48;
    const double x = side * math::cos(a) * r, y = math::sin(a) * r;
    if (i == 0) {
      d.moveTo(x, y);
    } else {
      d.lineTo(x, y);
    }
  }
  for (int i = 48; i >= 0; --i) {
    const double a = -PI / 2 + PI * i / 48;
    d.lineTo(side * math::cos(a) * r * lit, math::sin(a) * r);
  }
  d.closePath();
}

void craters(DrawList& d, Mulberry32& rnd, double r) {
  for (int i = 0; i < 20; ++i) {
    const double cx = (2 * rnd.next() - 1) * r, cy = (2 * rnd.next() - 1) * r;
    const double cr = (.045 + .14 * rnd.next()) * r;
    // A crater that would cross the edge is dropped after three draws from rnd, before the last
    // two. The pattern hangs on this order, so adding or moving a draw changes the craters that
    // follow.
    if (math::hypot(cx, cy) + cr > .98 * r) continue;
    const double ry = (.52 + .38 * rnd.next()) * cr, turn = rnd.next() * PI;
    d.strokeStyle(rgba(0x72, 0x98, 0x84, .44));
    d.beginPath();
    d.ellipse(cx, cy, cr, ry, turn, 0, TAU);
    d.stroke();
    d.strokeStyle(rgba(0x12, 0x29, 0x1b, .85));
    d.beginPath();
    d.ellipse(cx + .13 * cr, cy + .15 * cr, .70 * cr, .45 * ry, turn, 0, TAU);
    d.stroke();
  }
}

void drawRidge(Game& g, DrawList& d, const SkyView& v, int j) {
  const std::vector<double>& heights = g.sector.ridges[j];
  if (heights.size() < RIDGE_SAMPLES) return;
  const double dist = std::array{850.0, 430.0, 210.0}[j];
  const Player& p = g.sector.p;
  std::vector<ScreenPoint> profile;
  for (double x = 0; x <= v.W + 5; x += 5) {
    const double a = math::atan((x - v.W / 2) / v.f) + v.heading;
    // The point lies on a ring round the player, but its azimuth is then taken from the world's
    // origin. Stepping 21 m sideways from there thus shifts the ridge at 210 by about .1 rad and
    // the one at 850 by .025, which gives parallax.
    const double gx = p.x + math::sin(a) * dist, gz = p.z + math::cos(a) * dist;
    const double az = std::fmod(math::atan2(gx, gz) + TAU, TAU);
    const double at = az / TAU * RIDGE_SAMPLES;
    // Samples split the full turn into steps of 2 degrees, and the remainder joins the last to the
    // first. An azimuth of 1 rad gives at = 28.65, so h is .35 of sample 28 plus .65 of sample 29.
    const int i0 = static_cast<int>(std::floor(at)) % RIDGE_SAMPLES;
    const double k = at - std::floor(at);
    const double h = heights[i0] * (1 - k) + heights[(i0 + 1) % RIDGE_SAMPLES] * k;
    // The divisor falls from 280 to 210 with j, so equal heights stand taller in the nearer
    // ridges: 40 in a view 700 high gives 100 px at j = 0 and 133 at j = 2.
    profile.push_back({x, v.horizon - h * v.H / (280 - 35 * j)});
  }
  d.beginPath();
  d.moveTo(profile[0].x, profile[0].y);
  for (std::size_t i = 1; i < profile.size(); ++i) d.lineTo(profile[i].x, profile[i].y);
  d.lineTo(v.W + 5, v.horizon);
  d.lineTo(0, v.horizon);
  d.closePath();
  d.save();
  d.globalAlpha(std::array{.28, .38, .48}[j]);
  d.fillStyle(ridgeFill(g, j));
  d.fill();
  d.restore();
  d.strokeStyle(ridgeInk(g, j));
  d.lineWidth(1);
  d.stroke();
  // Hatching, all in one path.
  const int n = std::max(4, static_cast<int>(roundHalfUp(v.W / 42 / 5)));
  const double shift = (j - 1) * 9;
  const auto lowered = [&](const ScreenPoint& q, double s) {
    return ScreenPoint{q.x + shift * s, q.y + (v.horizon - q.y) * s};
  };
  d.save();
  d.globalAlpha(std::array{.24, .35, .48}[j]);
  d.lineWidth(.75);
  d.beginPath();
  // Steps n profile points of 5 px, about a 42nd of the view's width but at least 20 px; 1260 px
  // gives n = 6.
  for (std::size_t i = 0; i < profile.size(); i += n) {
    const ScreenPoint P = profile[i], Q = profile[std::min(i + n, profile.size() - 1)];
    d.moveTo(P.x, P.y);
    d.lineTo(P.x + shift, v.horizon);
    d.moveTo(P.x, P.y);
    d.lineTo(Q.x, v.horizon);
    for (const double s : {.38, .72}) {
      const ScreenPoint a = lowered(P, s), b = lowered(Q, s);
      d.moveTo(a.x, a.y);
      d.lineTo(b.x, b.y);
    }
  }
  d.stroke();
  d.restore();
}

void drawTransient(DrawList& d, const SkyView& v, const SkyTransient& s, bool comet, double t) {
  // The end is excluded, so u stays below 1 and a life of zero length never reaches the division.
  if (t < s.born || t >= s.end) return;
  const double u = (t - s.born) / (s.end - s.born);
  const auto x = bearingX(v, s.a + s.dir * u * (comet ? .64 : .52), 1.3);
  if (!x) return;
  const double hy = (comet ? s.y - u * .04 : s.y - u * .17) * v.H;
  const ScreenPoint head{*x, v.horizon - hy};
  const double L = comet ? std::min(.17 * v.W, .19 * v.H) : std::min(.17 * v.W, .115 * v.H);
  const ScreenPoint tail{head.x - s.dir * L, head.y - L * (comet ? .15 : .57)};
  // Fades in over the first seventh of its life and out over the last: u = .07 gives .49.
  const double alpha = std::min({1.0, 7 * u, 7 * (1 - u)});
  d.lineCap(1);
  if (!comet) {
    const int grad = d.linearGradient(tail.x, tail.y, head.x, head.y);
    d.gradientStop(grad, 0, rgba(160, 255, 205, 0));
    d.gradientStop(grad, 1, rgba(219, 255, 224, alpha));
    d.strokeGradient(grad);
    d.lineWidth(1.35);
    d.beginPath();
    d.moveTo(tail.x, tail.y);
    d.lineTo(head.x, head.y);
    d.stroke();
    d.fillStyle(rgba(232, 255, 232, alpha));
    d.fillRect(head.x - 1, head.y - 1, 2, 2);
    return;
  }
  d.lineWidth(1.1);
  for (int j = -2; j <= 2; ++j) {
    const int grad = d.linearGradient(tail.x, tail.y, head.x, head.y);
    d.gradientStop(grad, 0, rgba(153, 219, 207, 0));
    d.gradientStop(grad, 1, rgba(182, 241, 222, alpha * (j == 0 ? .75 : .29)));
    d.strokeGradient(grad);
    d.beginPath();
    // The five strands start .08 * L apart at the tail and meet at the head, the middle one
    // brightest.
    d.moveTo(tail.x, tail.y + j * .08 * L);
    d.quadTo(head.x - .42 * s.dir * L, head.y - .48 * .15 * L + j * .02 * L, head.x, head.y);
    d.stroke();
  }
  d.fillStyle(rgba(211, 255, 234, .9 * alpha));
  d.beginPath();
  d.arc(head.x, head.y, 2.4, 0, TAU);
  d.fill();
}
}  // namespace

void celestialDisc(DrawList& d, double x, double y, double r, const SkyBody& body, int index,
                   bool moon, uint32_t campaignSeed, int level) {
  if (r < 1) return;
  // Seeding from campaign, level and index gives a body the same looks on each draw.
  Mulberry32 rnd = seeded(campaignSeed ^ imul(static_cast<uint32_t>(level + 3), 0x45d9f3bu) ^
                          imul(static_cast<uint32_t>(index + 7), 0x9e3779b1u));
  const double lit = moon ? .20 + .46 * rnd.next() : index == 0 ? .12 : .30 + .58 * rnd.next();
  const double side = index % 2 == 0 ? 1 : -1;
  const bool rocky = moon || !body.rings;
  const Color color = moon ? hex(0x87b6a1) : body.color;
  const bool ringed = body.rings && !moon;
  d.save();
  d.translate(x, y);
  d.rotate(body.tilt);
  d.lineWidth(.85);
  if (ringed) rings(d, r, color, .66, false);
  d.fillStyle(hex(0x06110c));
  d.strokeStyle(hex(0x294a38));
  d.beginPath();
  d.arc(0, 0, r, 0, TAU);
  d.fill();
  d.stroke();
  d.save();
  d.beginPath();
  d.arc(0, 0, r, 0, TAU);
  d.clip();
  crescent(d, r, lit, side);
  d.fillStyle(rocky ? hex(0x304e3e) : hex(0x254a35));
  d.fill();
  d.strokeStyle(withAlpha(color, .83));
  d.stroke();
  // The path is built again to serve as a second clip, which narrows the first to the crescent and
  // keeps craters or bands off the dark side.
  crescent(d, r, lit, side);
  d.clip();
  if (rocky) {
    craters(d, rnd, r);
  } else {
    d.strokeStyle(withAlpha(color, .54));
    for (int i = -3; i <= 3; ++i) {
      d.beginPath();
      d.ellipse(0, i * .25 * r, .96 * r, .12 * r, 0, 0, TAU);
      d.stroke();
    }
  }
  // Still under the crescent's clip, so this dark disc shows only where it covers the lit part.
  if (index == 2 && !moon) {
    d.beginPath();
    d.arc(side * .89 * r, -.28 * r, .33 * r, 0, TAU);
    d.fillStyle(rgba(0x07, 0x13, 0x0c, .94));
    d.fill();
    d.strokeStyle(rgba(0x47, 0x6b, 0x54, .65));
    d.stroke();
  }
  d.restore();
  // The front rings pass over the disc, unclipped by its crescent.
  if (ringed) rings(d, r, color, .83, true);
  d.restore();
}

void drawGasBands(Game& g) {
  if (!g.sector.terrain.world.gas) return;
  const SkyView v = skyView(g);
  DrawList& d = g.frame.combat;
  d.strokeStyle(rgba(70, 170, 100, .18));
  d.lineWidth(1);
  d.beginPath();
  // Waves over 500 px long: points 24 px apart stay within a tenth of a pixel.
  for (int j = 0; j < 7; ++j)
    for (double x = 0; x <= v.W + 24; x += 24) {
      const double y =
          v.horizon - 5 - 7 * j + 3 * math::sin(.012 * x + 2 * v.heading + j + .12 * g.run.clock);
      if (x == 0) {
        d.moveTo(x, y);
      } else {
        d.lineTo(x, y);
      }
    }
  d.stroke();
}

// Stars are filled in a few brightness steps, one path each, rather than one
// fill per star: eight steps of alpha are beyond what the eye tells apart here.
constexpr int STAR_SHADES = 8;
constexpr double STAR_DIMMEST = .3;

void drawStars(Game& g) {
  const SkyView v = skyView(g);
  DrawList& d = g.frame.combat;
  const auto shadeOf = [](double brightness) {
    // Maps .3..1 on to shades 0..7: a brightness of .72 gives 4.2, so shade 4, which is painted as
    // .3 + .7 * 4 / 7 = .7.
    const double step = (brightness - STAR_DIMMEST) / (1 - STAR_DIMMEST) * (STAR_SHADES - 1);
    return static_cast<int>(clamp(std::round(step), 0, STAR_SHADES - 1));
  };
  for (int shade = 0; shade < STAR_SHADES; ++shade) {
    bool any = false;
    for (const Star& s : g.sector.stars) {
      if (shadeOf(s.brightness) != shade) continue;
      const auto x = bearingX(v, s.azimuth, 1.3);
      if (!x) continue;
      if (!any) d.beginPath();
      any = true;
      d.rect(*x, v.horizon - s.height * v.H, s.brightness + .4, s.brightness + .4);
    }
    // With no star in this shade no path was begun, and a fill would paint the previous one again.
    if (!any) continue;
    const double brightness = STAR_DIMMEST + (1 - STAR_DIMMEST) * shade / (STAR_SHADES - 1);
    d.fillStyle(rgba(103, 255, 140, .7 * brightness));
    d.fill();
  }
}

void drawConstellations(Game& g) {
  const SkyView v = skyView(g);
  DrawList& d = g.frame.combat;
  for (const Figure& fig : constellations()) {
    std::vector<std::optional<ScreenPoint>> shown;
    for (const ScreenPoint& o : fig.points) {
      const auto x = bearingX(v, fig.azimuth + o.x, 1.2);
      // A star out of view keeps its place as an empty entry, since edges refer to stars by index.
      shown.push_back(x ? std::optional<ScreenPoint>({*x, v.horizon - (fig.height + o.y) * v.H})
                        : std::nullopt);
    }
    d.strokeStyle(rgba(100, 233, 135, .33));
    d.lineWidth(.85);
    d.beginPath();
    for (const auto& [a, b] : fig.edges)
      if (shown[a] && shown[b]) {
        d.moveTo(shown[a]->x, shown[a]->y);
        d.lineTo(shown[b]->x, shown[b]->y);
      }
    d.stroke();
    d.save();
    d.shadowColor(hex(0x69ff8a));
    d.shadowBlur(5);
    d.fillStyle(hex(0xb8ffbd));
    // One fill, so the glow is blurred once per figure rather than per star.
    d.beginPath();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (!shown[i]) continue;
      // The side swings between 1.1 and 2.1 px, with i shifting the phase so that the stars do not
      // twinkle together.
      const double side = 1.6 + .5 * math::sin(2.7 * i + .7 * g.run.clock);
      d.rect(shown[i]->x - side / 2, shown[i]->y - side / 2, side, side);
    }
    d.fill();
    d.restore();
    if (const auto x = bearingX(v, fig.azimuth, .75))
      text(d, fig.name, *x, v.horizon - fig.height * v.H + .17 * v.H, 9, TextAlign::Center,
           hex(0x488c59));
  }
}

void drawPlanets(Game& g) {
  const SkyView v = skyView(g);
  DrawList& d = g.frame.combat;
  const Player& p = g.sector.p;
  const World& world = g.sector.terrain.world;
  for (std::size_t i = 0; i < g.sector.planets.size(); ++i) {
    const SkyBody& b = g.sector.planets[i];
    // Planets stand at a finite distance from the origin, so their bearing shifts as the player
    // moves.
    const double bx = math::sin(b.a) * b.distance, bz = math::cos(b.a) * b.distance;
    const auto x = bearingX(v, math::atan2(bx - p.x, bz - p.z), 1.35);
    if (!x) continue;
    const double y = v.horizon - b.y * v.H, r = b.r * v.H;
    const int index = static_cast<int>(i);
    d.save();
    clipToSky(d, v);
    celestialDisc(d, *x, y, r, b, index, false, g.page.campaignSeed, g.run.level);
    if (b.parent)
      text(d, parentBodyName(world.parent), *x, y + r + 13, 10, TextAlign::Center, b.color);
    // Adding 9 to the index gives the moon a seed unlike its planet's.
    if (b.moon)
      celestialDisc(d, *x + 2.35 * r, y - .85 * r, .27 * r, b, index + 9, true, g.page.campaignSeed,
                    g.run.level);
    d.restore();
  }
}

void drawSkyTransients(Game& g) {
  const SkyView v = skyView(g);
  if (v.horizon <= 0) return;
  DrawList& d = g.frame.combat;
  const SkyTransients& s = g.sector.sky;
  if (!s.streak && !s.comet) return;
  d.save();
  clipToSky(d, v);
  if (s.streak) drawTransient(d, v, *s.streak, false, g.run.clock);
  if (s.comet) drawTransient(d, v, *s.comet, true, g.run.clock);
  d.restore();
}

void drawRidges(Game& g) {
  const SkyView v = skyView(g);
  // From the farthest to the nearest, so nearer ridges paint over farther ones.
  for (int j = 0; j < 3; ++j) drawRidge(g, g.frame.combat, v, j);
}

}  // namespace game

/*
 * Turns lost armour into two overlays on the combat view, cracked glass and track smoke. A seeded
 * pattern is made once and kept in g.run.damageGlass; each frame damageVisualState measures the
 * current armour against it and gives growths from 0 to 1, which the two draw functions turn into
 * paths. Its result points into the stored pattern, so it must not be used after that pattern is
 * replaced. Neither overlay is drawn outside play or after the blast.
 */
#include "render/damage.h"

#include <algorithm>
#include <cmath>

#include "base/color.h"
#include "base/math.h"
#include "base/numeric.h"
#include "base/rng.h"
#include "game/game.h"
#include "world/view.h"

namespace game {

namespace {

constexpr double FULL_ARMOUR = 100;
// The spot with threshold 12 starts at 12 points lost and is complete at 32. The last one, at 82,
// gets only to .9 with no armour left.
constexpr double GROWTH_SPAN = 20;  // armour points from a spot's first crack to its full length
constexpr double FIRST_SMOKE = 30, FIRST_SMOKE_SPAN = 42;
constexpr double SECOND_SMOKE = 65, SECOND_SMOKE_SPAN = 30;
// Equals FULL_ARMOUR - FIRST_SMOKE, so the early return in drawTrackSmoke agrees with the point
// where the first track starts to smoke. Change them together.
constexpr double SMOKE_ARMOUR = 70;  // smoke shows below this

struct SpotPlace {
  double x, y, threshold;
};
constexpr SpotPlace SPOTS[] = {{.12, .73, 12}, {.87, .30, 26}, {.21, .23, 40},
                               {.83, .77, 54}, {.36, .62, 68}, {.64, .35, 82}};

bool afterBlast(const Game& g) {
  return g.run.destruction && g.run.destruction->blasted;
}

ScreenPoint toward(const ScreenPoint& from, const ScreenPoint& to, double f) {
  return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

// One spot's cracks as far as they have grown, in view pixels.
void crackPaths(DrawList& d, const GlassSpot& spot, double growth, double W, double H) {
  // Progress counts legs of a ray. Growth .6 gives 2.4: two whole legs and .4 of the third. The
  // caller begins the path and strokes it, so several spots can share one.
  const double progress = growth * 4;
  const auto px = [W, H](const ScreenPoint& p) { return ScreenPoint{p.x * W, p.y * H}; };
  for (const GlassRay& ray : spot.rays) {
    const int whole = std::min(4, static_cast<int>(std::floor(progress)));
    ScreenPoint p = px(ray.pts[0]);
    d.moveTo(p.x, p.y);
    for (int k = 1; k <= whole; ++k) {
      p = px(ray.pts[k]);
      d.lineTo(p.x, p.y);
    }
    // The whole < 4 test keeps whole + 1 inside the ray's points once it is fully grown.
    if (whole < 4 && progress > whole) {
      p = px(toward(ray.pts[whole], ray.pts[whole + 1], progress - whole));
      d.lineTo(p.x, p.y);
    }
    for (const GlassBranch& b : ray.branches) {
      // A branch rooted at point 2 waits until progress 2.25 and is full at about 2.92, so it
      // sprouts shortly after the ray has passed its root.
      if (progress < b.at + .25) continue;
      const double f = clamp((progress - b.at - .25) * 1.5, 0, 1);
      const ScreenPoint start = px(b.pts[0]);
      d.moveTo(start.x, start.y);
      for (int k = 1; k < 3; ++k) {
        // Both far points are scaled from the root, so the branch swells as a whole instead of
        // growing leg by leg.
        const ScreenPoint q = px(toward(b.pts[0], b.pts[k], f));
        d.lineTo(q.x, q.y);
      }
    }
  }
}

// The outline of one puff: nine points round a squashed, wobbling circle.
void puffPath(DrawList& d, double x, double y, double r, int i, double t) {
  d.beginPath();
  for (int k = 0; k <= 8; ++k) {
    const double angle = k * TAU / 8;
    const double rr = r * (1 + .16 * math::sin(2.6 * k + 3.1 * i + .9 * t));
    const double px = x + math::cos(angle) * rr, py = y + math::sin(angle) * rr * .68;
    if (k == 0)
      d.moveTo(px, py);
    else
      d.lineTo(px, py);
  }
}

}  // namespace

DamageGlass makeDamageGlass(uint32_t campaignSeed, int runStart) {
  // The pattern depends on the order of the random draws. Adding or removing one shifts all that
  // follow, including the smoke side, which is drawn last.
  Mulberry32 rng = seeded(campaignSeed ^ imul(static_cast<uint32_t>(runStart + 13), 0x71a19d3bu));
  const auto rnd = [&rng](double lo, double hi) { return lo + (hi - lo) * rng.next(); };
  DamageGlass glass;
  for (int i = 0; i < 6; ++i) {
    GlassSpot spot{SPOTS[i].threshold, {}};
    const int count = 4 + i % 3;
    for (int j = 0; j < count; ++j) {
      double a = j * TAU / count + rnd(-.35, .35);
      GlassRay ray;
      ScreenPoint at{SPOTS[i].x, SPOTS[i].y};
      ray.pts[0] = at;
      for (int k = 0; k < 4; ++k) {
        const double l = rnd(.025, .075) * (1 + .08 * i);
        at = {at.x + math::cos(a) * l, at.y + math::sin(a) * l * 1.35};
        a += rnd(-.32, .32);
        ray.pts[k + 1] = at;
        // Only the second and third points after the centre carry branches. The k + 1 stored with
        // each is the progress at which the ray reaches that point.
        if (k != 1 && k != 2) continue;
        // Both legs of a branch are laid off from its own start.
        const double b = a + rnd(.6, 1.3) * (j % 2 ? 1 : -1);
        ray.branches.push_back(
            {k + 1,
             {at, ScreenPoint{at.x + math::cos(b) * .7 * l, at.y + math::sin(b) * 1.1 * l},
              ScreenPoint{at.x + math::cos(b + .23) * 1.2 * l,
                          at.y + math::sin(b + .23) * 1.7 * l}}});
      }
      spot.rays.push_back(std::move(ray));
    }
    glass.spots.push_back(std::move(spot));
  }
  glass.smokeSide = rng.next() < .5 ? 0 : 1;
  return glass;
}

DamageVisuals damageVisualState(Game& g) {
  // An existing pattern is kept without comparing the seed or the start, so it has to be cleared
  // for a new one to be made.
  if (!g.run.damageGlass) g.run.damageGlass = makeDamageGlass(g.page.campaignSeed, g.run.runStart);
  const DamageGlass& glass = *g.run.damageGlass;
  // Armour above 100 counts as no damage and below zero as full damage.
  const double damage = clamp(FULL_ARMOUR - g.sector.p.hp, 0, FULL_ARMOUR);
  DamageVisuals v;
  for (const GlassSpot& spot : glass.spots) {
    const double growth = clamp((damage - spot.threshold) / GROWTH_SPAN, 0, 1);
    if (growth > 0) v.glass.push_back({&spot, growth});
  }
  const int first = glass.smokeSide;
  v.smoke[first] = clamp((damage - FIRST_SMOKE) / FIRST_SMOKE_SPAN, 0, 1);
  // With 80 points lost the first track is already at 1 and the second at .5.
  v.smoke[1 - first] = clamp((damage - SECOND_SMOKE) / SECOND_SMOKE_SPAN, 0, 1);
  return v;
}

void drawDamageGlass(Game& g) {
  if (g.page.mode != Mode::Play || !(g.sector.p.hp < FULL_ARMOUR) || afterBlast(g)) return;
  const DamageVisuals v = damageVisualState(g);
  if (v.glass.empty()) return;
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  d.lineJoin(1);
  d.lineCap(1);
  // A dark edge under every crack, then the cracks, each spot as bright as it is grown.
  d.beginPath();
  // All spots go into one path, so the translucent dark edge is laid down once and does not deepen
  // where cracks cross.
  for (const GrownSpot& s : v.glass) crackPaths(d, *s.spot, s.growth, W, H);
  d.strokeStyle(rgba(0, 5, 2, .75));
  d.lineWidth(2.4);
  d.stroke();
  for (const GrownSpot& s : v.glass) {
    d.beginPath();
    crackPaths(d, *s.spot, s.growth, W, H);
    d.strokeStyle(rgba(169, 220, 184, .21 + .53 * s.growth));
    d.lineWidth(.85);
    d.stroke();
  }
  d.lineJoin(0);
  d.lineCap(0);
}

void drawTrackSmoke(Game& g) {
  if (g.page.mode != Mode::Play || !(g.sector.p.hp < SMOKE_ARMOUR) || opticalZoom(g) > 1 ||
      afterBlast(g))
    return;
  const DamageVisuals v = damageVisualState(g);
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  const double t = g.run.clock + (g.run.destruction ? g.run.destruction->age : 0);
  const double unit = std::min(.25 * W, 248.0), height = std::min(.25 * H, 168.0);
  for (int side = 0; side < 2; ++side) {
    const double s = v.smoke[side];
    if (!(s > 0)) continue;
    const double base = side == 0 ? 0 : W, sign = side == 0 ? 1 : -1;
    const int count = 3 + static_cast<int>(std::floor(11 * s));
    for (int i = 0; i < count; ++i) {
      // Each puff's life runs from 0 to 1 and repeats; the i / count offset spaces the puffs
      // evenly through it. At s = .5 there are 8 puffs, an eighth of a life apart.
      const double age = std::fmod(t * (.22 + .13 * s) + static_cast<double>(i) / count, 1.0);
      const double spread = age * age * unit * .33;
      const double x =
          base + sign * (.52 * unit + math::sin(2.7 * i + .9 * t) * spread + .18 * age * unit);
      const double y = H - .54 * height - age * height * (.7 + 1.2 * s);
      const double r = height * (.045 + .13 * age) * (.65 + .5 * s);
      // Opacity is zero at both ends of the life, which hides the jump from the top back to the
      // track.
      const double o = math::sin(PI * age) * s;
      puffPath(d, x, y, r, i, t);
      d.fillStyle(rgba(32, 61, 42, .12 * o));
      d.fill();
      d.strokeStyle(rgba(127, 166, 135, .57 * o));
      d.lineWidth(.85);
      d.stroke();
      // Heavy smoke adds a short flickering streak to every fourth puff.
      if (s > .7 && i % 4 == 0)
        d.segment(x, y + .7 * r, x + math::sin(i + 2 * t) * .4 * r, y + .2 * r,
                  rgba(226, 177, 96, .7 * o), 1);
    }
  }
}

}  // namespace game

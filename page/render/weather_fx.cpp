/*
 * Draws weather from formulas and seeded picks, so nothing has to be remembered between frames.
 * planetSkyFX clips to the sky and calls the helpers that suit the world, planetGroundFX snaps the
 * position to a grid of cells and passes segments to the caller's painter, and planetAirFX lays
 * down haze before its particle strokes. All three look up the world's PlanetFx for their ink;
 * without one, Titan's haze and the ground cracks are all that can appear.
 */
#include "render/weather_fx.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/render_types.h"
#include "world/weather.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double CELL = 24;  // m: the ground marks' grid

// Where an azimuth shows on the weather's own linear scale, which the optics
// do not magnify.
double skyX(double w, double a, double yaw) {
  // An azimuth dead ahead lands at w / 2, and one 1.025 rad to either side lands on an edge, as
  // 1.025 / 2.05 = .5.
  return w * (.5 + wrap(a - yaw) / 2.05);
}

void ring(DrawList& d, double cx, double cy, double r) {
  // Starting at the arc's first point keeps the path from joining the circle to whatever was drawn
  // before it.
  d.moveTo(cx + r, cy);
  d.arc(cx, cy, r, 0, TAU);
}

void centauriSuns(DrawList& d, const PlanetFx& fx, double w, double h, double hy, double yaw,
                  double t) {
  // Rows are shares of the horizon row and radii shares of the view's smaller side, so the suns
  // keep their layout at any size.
  const double az[] = {-.48, .08, .51}, rows[] = {.23, .42, .29}, radii[] = {.038, .052, .025};
  const Color inks[] = {hex(0xfbc783), hex(0xff7e93), hex(0xcdaaff)};
  for (int i = 0; i < 3; ++i) {
    const double x = skyX(w, az[i], yaw), y = rows[i] * hy, r = std::min(w, h) * radii[i];
    d.strokeStyle(inks[i]);
    d.beginPath();
    ring(d, x, y, r);
    d.stroke();
    d.strokeStyle(fxInk(fx, .45));
    d.beginPath();
    for (int j = 0; j < 16; ++j) {
      // Sixteen evenly spaced rays that turn slowly with time, from 1.1 to 1.6 radii.
      const double a = j * TAU / 16 + .035 * t;
      d.moveTo(x + math::cos(a) * 1.1 * r, y + math::sin(a) * 1.1 * r);
      d.lineTo(x + math::cos(a) * 1.6 * r, y + math::sin(a) * 1.6 * r);
    }
    d.stroke();
  }
}

void mercurySun(DrawList& d, const PlanetFx& fx, double w, double h, double hy, double yaw,
                double t) {
  const double R = std::min(w, h) * .093, x = skyX(w, .45, yaw), y = .34 * hy;
  // The glow reaches 3.1 R, so beyond 3 R off an edge at most its last, nearly transparent rim
  // could show.
  if (x < -3 * R || x > w + 3 * R) return;
  const int glow = d.radialGradient(x, y, .3 * R, x, y, 3.1 * R);
  d.gradientStop(glow, 0, fxInk(fx, .31));
  d.gradientStop(glow, 1, fxInk(fx, 0));
  d.fillGradient(glow);
  d.fillRect(x - 3.1 * R, y - 3.1 * R, 6.2 * R, 6.2 * R);
  d.strokeStyle(fxInk(fx, .85));
  d.beginPath();
  ring(d, x, y, R);
  d.stroke();
  d.strokeStyle(fxInk(fx, .45));
  d.beginPath();
  for (int i = 0; i < 32; ++i) {
    // The length depends on i alone, so each ray keeps its own length while the whole crown turns.
    const double a = i * TAU / 32 + .025 * t, outer = R * (1.17 + .28 * fxRnd(i));
    d.moveTo(x + math::cos(a) * 1.04 * R, y + math::sin(a) * 1.04 * R);
    d.lineTo(x + math::cos(a) * outer, y + math::sin(a) * outer);
  }
  d.stroke();
}

// cloudBands divides the sky by this count, so it must not be zero. The default serves Earth, Mars
// and any other gas world.
int bandCount(WorldId id) {
  switch (id) {
    case WorldId::Jupiter:
      return 13;
    case WorldId::Venus:
    case WorldId::Neptune:
      return 9;
    case WorldId::Saturn:
      return 5;
    case WorldId::Uranus:
      return 4;
    default:
      return 6;
  }
}

// The bands' waves are over 500 px long, so points 24 px apart trace them
// within a tenth of a pixel, at a fraction of the path work of denser ones.
constexpr double BAND_STEP = 24;

// The columns a band is traced through: from 8 px left of the view to 8 px
// right of it, the last one exactly there whatever the width, so no strip is
// left bare at the right edge.
std::vector<double> bandColumns(double w) {
  std::vector<double> xs;
  // For w = 1280 the loop stops at 1264 and the push after it adds 1288.
  for (double x = -8; x < w + 8; x += BAND_STEP) xs.push_back(x);
  xs.push_back(w + 8);
  return xs;
}

void cloudBands(DrawList& d, const World& world, const PlanetFx& fx, double w, double hy,
                double yaw, double t) {
  const WorldId id = world.id;
  const bool banded =
      world.gas || id == WorldId::Venus || id == WorldId::Earth || id == WorldId::Mars;
  if (!banded) return;
  // Earth has bands just while its storm value is above .32; the other banded worlds show them all
  // the time.
  if (id == WorldId::Earth && planetStorm(id, t) <= .32) return;
  const int count = bandCount(id);
  const double A = hy * (world.gas ? .045 : .032);
  const double s = id == WorldId::Neptune ? 1.9 : id == WorldId::Mars ? 1.25 : .25;
  const bool ribbon = world.gas || id == WorldId::Venus;
  const double strokeAlpha = id == WorldId::Jupiter ? .25 : id == WorldId::Venus ? .18 : .12;
  const auto row = [&](int j, double x) {
    // Base rows run from .17 of the sky height to just short of .95. With 13 bands the last one
    // sits at .17 + .78 × 12 / 13 = .89.
    const double base = hy * (.17 + .78 * j / count);
    // Yaw enters the phase, so the bands slide sideways as the view turns; s scales the drift with
    // time and nothing else.
    const double u = 6 * x / w + 2.7 * yaw + .18 * s * t;
    // Two sines of different wavelength, with the band number shifting them in opposite
    // directions, keep neighbouring bands from being copies of each other.
    return base + A * math::sin(u + .9 * j) + .55 * A * math::sin(2.4 * u - .7 * j);
  };
  const std::vector<double> xs = bandColumns(w);
  const auto curve = [&](int j) {
    d.moveTo(xs.front(), row(j, xs.front()));
    for (std::size_t i = 1; i < xs.size(); ++i) d.lineTo(xs[i], row(j, xs[i]));
  };
  // Every ribbon in one fill and the bands in one stroke per width: the same
  // pixels in a few canvas calls.
  if (ribbon) {
    d.fillStyle(fxInk(fx, id == WorldId::Jupiter ? .065 : .035));
    d.beginPath();
    for (int j = 0; j < count; ++j) {
      curve(j);
      // Walks back from right to left .035 of the sky height lower, so closing the path leaves a
      // strip between the two edges. A walk from the left would cross the strip over itself.
      for (auto x = xs.rbegin(); x != xs.rend(); ++x) d.lineTo(*x, row(j, *x) + .035 * hy);
      d.closePath();
    }
    d.fill();
  }
  d.strokeStyle(fxInk(fx, strokeAlpha));
  // Line width belongs to the whole stroke, so every third band goes into a pass of width 2 and
  // the others into one of width 1.
  for (const bool wide : {true, false}) {
    d.lineWidth(wide ? 2 : 1);
    d.beginPath();
    for (int j = 0; j < count; ++j)
      if ((j % 3 == 0) == wide) curve(j);
    d.stroke();
  }
  // stormEye comes next on Jupiter and sets no width of its own, so it relies on this reset.
  d.lineWidth(1);
}

void stormEye(DrawList& d, const PlanetFx& fx, double w, double hy, double yaw, double t) {
  const double cx = skyX(w, -.23, yaw), cy = .52 * hy, rx = .13 * w, ry = .115 * hy;
  for (int j = 0; j < 6; ++j) {
    // Six nested ovals shrink from full size to .325 while their opacity rises from .32 to .495.
    const double scale = 1 - .135 * j;
    d.strokeStyle(fxInk(fx, .32 + .035 * j));
    d.beginPath();
    for (int k = 0; k <= 64; ++k) {
      // The wobble uses a whole number of waves per turn, so the outline at k = 64 meets its start
      // without a step.
      const double a = k * TAU / 64, f = scale * (1 + .05 * math::sin(3 * a + .35 * t + j));
      const double x = cx + math::cos(a) * rx * f, y = cy + math::sin(a) * ry * f;
      if (k == 0) {
        d.moveTo(x, y);
      } else {
        d.lineTo(x, y);
      }
    }
    d.closePath();
    d.stroke();
  }
  d.strokeStyle(rgba(221, 159, 102, .38));
  d.beginPath();
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 50; ++k) {
      // Three spiral arms start about a third of a turn apart at the centre and grow to 49 / 55 =
      // .89 of the radii, so they end inside the outermost oval.
      const double a = .19 * k + .12 * t + 2.1 * j, f = k / 55.0;
      const double x = cx + math::cos(a) * rx * f, y = cy + math::sin(a) * ry * f;
      if (k == 0) {
        d.moveTo(x, y);
      } else {
        d.lineTo(x, y);
      }
    }
  d.stroke();
}

void ringArch(DrawList& d, const PlanetFx& fx, double w, double hy, double yaw) {
  // The centre lies below the horizon, so the caller's clip leaves just an arch of the rings
  // standing in the sky.
  const double cx = skyX(w, .18, yaw), cy = 1.43 * hy, rx = 1.12 * w, ry = 1.24 * hy;
  for (const bool bright : {false, true}) {
    d.strokeStyle(fxInk(fx, bright ? .34 : .13));
    d.lineWidth(bright ? 1.5 : .8);
    d.beginPath();
    for (int j = 0; j < 17; ++j) {
      // Rings 0, 5, 10 and 15 are the bright ones, drawn last over the 13 dim ones.
      if ((j % 5 == 0) != bright) continue;
      const double scale = .72 + .041 * j;
      for (int k = 0; k <= 80; ++k) {
        // Angles from PI to 2 PI have a negative sine, which is upwards on a canvas, so this
        // traces the upper half.
        const double a = PI + k * PI / 80;
        const double u = math::cos(a) * rx * scale, v = math::sin(a) * ry * scale;
        // .94 and .34 are close to the cosine and sine of 20 degrees, so the arch is tilted by
        // that much, lower on the right.
        const double x = cx + .94 * u - .34 * v, y = cy + .34 * u + .94 * v;
        if (k == 0) {
          d.moveTo(x, y);
        } else {
          d.lineTo(x, y);
        }
      }
    }
    d.stroke();
  }
  d.lineWidth(1);
}

void aurora(DrawList& d, const PlanetFx& fx, double w, double hy, double yaw, double t) {
  for (int j = 0; j < 5; ++j) {
    // The curtain's edge and its rays both take their height from here, so the rays stay rooted on
    // the moving edge.
    const auto row = [&](double u) {
      return hy * (.28 + .065 * j + .13 * math::sin(7 * u + 2 * yaw + .18 * t) +
                   .035 * math::sin(17 * u - .22 * t + .25 * j));
    };
    d.strokeStyle(fxInk(fx, .22 + .025 * j));
    d.lineWidth(1.2);
    d.beginPath();
    for (int k = 0; k <= 100; ++k) {
      const double u = k / 100.0;
      if (k == 0) {
        d.moveTo(u * w, row(u));
      } else {
        d.lineTo(u * w, row(u));
      }
    }
    d.stroke();
    d.strokeStyle(fxInk(fx, .07 + .012 * j));
    d.lineWidth(.7);
    d.beginPath();
    for (int k = 0; k <= 100; k += 3) {
      const double u = k / 100.0, x = u * w, y = row(u);
      d.moveTo(x, y);
      // The seeds k + 101 j differ for every ray, since k stays at or below 100, and leave out
      // time, so ray lengths do not flicker.
      d.lineTo(x + 2, y - hy * (.05 + .10 * fxRnd(k + 101 * j)));
    }
    d.stroke();
  }
  d.lineWidth(1);
}

void lightning(DrawList& d, const World& world, const PlanetFx& fx, double w, double hy, double yaw,
               double t) {
  const double f = planetLightning(world.id, t);
  // Written so that a NaN strength also draws nothing.
  if (!(f > 0)) return;
  const double n = lightningStrike(world.id, t);
  // All random picks of the bolt come from n, so its shape holds for as long as n does while f
  // changes the brightness.
  double x = skyX(w, fxRnd(n + 17) * 2.1 - 1.05, yaw), y = .08 * hy;
  ScreenPoint bolt[10];
  bolt[0] = {x, y};
  for (int i = 1; i < 10; ++i) {
    x += (fxRnd(23 * n + i) - .5) * .09 * w;
    // Nine equal steps bring the bolt from .08 to .935 of the sky height, so it ends above the
    // horizon.
    y += .095 * hy;
    bolt[i] = {x, y};
  }
  const auto stroke = [&](Color c, double width) {
    d.strokeStyle(c);
    d.lineWidth(width);
    d.beginPath();
    d.moveTo(bolt[0].x, bolt[0].y);
    for (int i = 1; i < 10; ++i) d.lineTo(bolt[i].x, bolt[i].y);
    d.stroke();
  };
  // The broad faint stroke goes first, as a halo for the thin bright core laid over it.
  stroke(fxInk(fx, .48 * f), 4);
  stroke(rgba(211, 250, 255, .8 * f), 1.35);
  // Point 4 is at .08 + 4 × .095 = .46 of the sky height; the fork runs left from there down to
  // .71.
  const ScreenPoint branch = bolt[4];
  d.strokeStyle(fxInk(fx, .55 * f));
  d.lineWidth(1);
  d.beginPath();
  d.moveTo(branch.x, branch.y);
  d.lineTo(branch.x - .06 * w, branch.y + .12 * hy);
  d.lineTo(branch.x - .11 * w, branch.y + .25 * hy);
  d.stroke();
  // A faint sheet over the whole sky, fading with the bolt, makes the flash.
  d.fillStyle(fxInk(fx, .055 * f));
  d.fillRect(0, 0, w, hy);
}

bool cracked(const World& world) {
  return world.ice || world.id == WorldId::Io || world.id == WorldId::Titan;
}

void cracks(const SegmentPainter& seg, const World& world, double bx, double bz) {
  const Color ink = groundFeatureInk(world.featureColor);
  const double width = world.id == WorldId::Io ? 1.5 : .85;
  for (int i = -3; i <= 3; ++i)
    for (int k = -3; k <= 3; ++k) {
      // Seeds come from the cell's own world position, so a cell gets the same crack whenever it
      // is in range.
      const double x = bx + i * CELL, z = bz + k * CELL, seed = 53 * x + 79 * z;
      const double a = fxRnd(seed) * TAU, len = 7 + 9 * fxRnd(seed + 1);
      const double sx = math::sin(a), cz = math::cos(a);
      Vec3 prev{x + 5, .05, z + 5};
      for (int s = 1; s <= 6; ++s) {
        const double along = len * s / 6, side = (fxRnd(seed + s + 11) - .5) * 2;
        // (sx, cz) is the crack's direction and (cz, -sx) is at right angles to it; the random
        // side step along the latter makes the line jagged.
        const Vec3 next{x + 5 + sx * along + cz * side, .05, z + 5 + cz * along - sx * side};
        seg(prev, next, ink, width);
        // Each piece starts where the last one ended, so the crack has no gaps.
        prev = next;
      }
    }
}

void groundMark(const SegmentPainter& seg, WorldId id, const PlanetFx& fx, double cx, double cz,
                double t) {
  // The mark hangs on the cell's corner through this seed; feeding the tank's position in would
  // make marks jump while driving.
  const double seed = 53 * cx + 79 * cz;
  const double a = fxRnd(seed) * TAU, dx = math::sin(a), dz = math::cos(a);
  const double x = cx + 4 + 16 * fxRnd(seed + 1), z = cz + 4 + 16 * fxRnd(seed + 2);
  const Color ink = fxInk(fx, .25);
  switch (id) {
    case WorldId::Mercury:
    case WorldId::Mars:
    case WorldId::Venus:
    case WorldId::Uranus: {
      const double len = 4 + 5 * fxRnd(seed + 3);
      Vec3 prev{x, .045, z};
      for (int k = 1; k <= 5; ++k) {
        const double along = len * k / 5, side = (fxRnd(seed + k + 11) - .5) * 2;
        const Vec3 next{x + dx * along + dz * side, .045, z + dz * along - dx * side};
        seg(prev, next, ink, .8);
        if (k % 2 == 0 && id == WorldId::Venus) {
          // Squaring keeps the pulse at zero or above, so opacity stays between .15 and .28. The
          // seed in the phase keeps cells from pulsing together.
          const double glow = math::sin(1.7 * t + seed);
          seg(prev, next, rgba(226, 161, 78, .15 + .13 * glow * glow), 1.5);
        }
        // Pieces 2 and 4 get a tick 1.4 m long at right angles to the crack's direction.
        if (k % 2 == 0 && id == WorldId::Uranus)
          seg({next.x, .05, next.z}, {next.x + dz * 1.4, .05, next.z - dx * 1.4}, ink, .85);
        prev = next;
      }
      return;
    }
    case WorldId::Earth:
      for (int k = 0; k < 5; ++k) {
        const Vec3 root{x + .36 * k, .03, z + 1.4 * fxRnd(seed + k)};
        // The far end is raised to .5 or so, which makes these blades stand up while the other
        // marks lie flat.
        seg(root, {root.x + .28, .5 + .5 * fxRnd(seed + k + 8), root.z + .12}, ink, .75);
      }
      return;
    default:
      for (int k = 0; k < 4; ++k) {
        // Each chevron is 1.15 m wide and they start 1.2 m apart, so the four form a row with
        // small gaps.
        const Vec3 from{x + 1.2 * k, .04, z};
        const Vec3 peak{from.x + .62, .04, z + .62}, to{from.x + 1.15, .04, z};
        seg(from, peak, ink, 1.35);
        seg(peak, to, ink, 1.35);
      }
      if (id == WorldId::Saturn) seg({x, .05, z - 1.4}, {x + 5, .05, z - 1.4}, ink, 1);
      return;
  }
}

int particleCount(WorldId id, double storm) {
  switch (id) {
    case WorldId::Mercury:
      return 13;
    case WorldId::Saturn:
      return 25;
    case WorldId::Uranus:
      return 85;
    case WorldId::Neptune:
      return 94;
    case WorldId::Mars:
      return 87;
    case WorldId::Venus:
      return 68;
    case WorldId::Earth:
      // The count follows the storm, so Earth's air empties as it fades: 85 × .5 gives 42 strokes
      // and 0 gives none.
      return static_cast<int>(std::floor(85 * storm));
    default:
      return 55;
  }
}

// How a world's particles drift (screens per second) and how each is stroked.
struct ParticleLook {
  // vx and vy are the drift; dx and dy are a stroke's extent in pixels before its depth factor.
  double vx, vy, dx, dy, alpha;
  bool groundOnly = false;
  double above = 0;  // share of the horizon row above which none show (Mars)
};

// On Earth, Venus, Mars and Neptune the storm value S scales the opacity; the other worlds'
// strokes keep a fixed one.
ParticleLook particleLook(WorldId id, double S) {
  switch (id) {
    case WorldId::Mercury:
      return {.018, .025, 6, -2, .18, true};
    case WorldId::Earth:
      return {.035, .42, 4, 17, .17 * S};
    case WorldId::Venus:
      return {.035, .28, 4, 11, .17 * S};
    case WorldId::Mars:
      return {.12, .025, 31, -3, .19 * S, false, .78};
    case WorldId::Neptune:
      return {.21, .14, 37, 11, .23 * S};
    case WorldId::Uranus:
      return {.035, .05, 2, 3, .32};
    case WorldId::Saturn:
      return {.035, .025, 7, 1, .22};
    case WorldId::Jupiter:
      return {.075, .025, 24, 2, .15};
    default:
      return {.035, .025, 24, 2, .15};
  }
}
}  // namespace

void planetSkyFX(DrawList& d, const World& world, double w, double h, double hy, double yaw,
                 double t) {
  const PlanetFx* fx = planetFx(world.id);
  // Comes before the fx check, so Titan's haze does not depend on Titan having a PlanetFx.
  if (world.id == WorldId::Titan && hy > 0) {
    const int haze = d.linearGradient(0, 0, 0, hy);
    d.gradientStop(haze, 0, rgba(155, 102, 36, 0));
    d.gradientStop(haze, 1, rgba(189, 131, 54, .18));
    d.fillGradient(haze);
    d.fillRect(0, 0, w, hy);
  }
  if (!fx || hy < 8) return;
  // The horizon can lie below the view; the helpers lay out by hy, so from here on it is the
  // height of the visible sky.
  hy = clamp(hy, 0, h);
  d.save();
  d.beginPath();
  d.rect(0, 0, w, hy);
  // Several helpers draw past the horizon row, the ring arch above all. The restore at the end
  // must stay paired with the save, or the clip would cut off later drawing.
  d.clip();
  d.lineWidth(1);
  switch (world.id) {
    case WorldId::Centauri:
      centauriSuns(d, *fx, w, h, hy, yaw, t);
      break;
    case WorldId::Mercury:
      mercurySun(d, *fx, w, h, hy, yaw, t);
      break;
    default:
      break;
  }
  cloudBands(d, world, *fx, w, hy, yaw, t);
  if (world.id == WorldId::Jupiter) stormEye(d, *fx, w, hy, yaw, t);
  if (world.id == WorldId::Saturn) ringArch(d, *fx, w, hy, yaw);
  if (world.id == WorldId::Uranus) aurora(d, *fx, w, hy, yaw, t);
  // Last, so that the flash covers bands, arch and aurora alike.
  lightning(d, world, *fx, w, hy, yaw, t);
  d.restore();
}

void planetGroundFX(const SegmentPainter& seg, const World& world, double px, double pz, double t) {
  // floor rounds down for negative positions too: 30 gives 24 and -5 gives -24. Cells therefore
  // keep their corners on both sides of zero.
  const double bx = std::floor(px / CELL) * CELL, bz = std::floor(pz / CELL) * CELL;
  if (cracked(world)) cracks(seg, world, bx, bz);
  const PlanetFx* fx = planetFx(world.id);
  if (!fx) return;
  // Two cells either way from the tank's own, so marks reach at least 48 m in each direction; the
  // cracks' three cells reach 72 m.
  for (int i = -2; i <= 2; ++i)
    for (int k = -2; k <= 2; ++k) groundMark(seg, world.id, *fx, bx + i * CELL, bz + k * CELL, t);
}

void planetAirFX(DrawList& d, const World& world, double w, double h, double hy, double yaw,
                 double t) {
  const PlanetFx* fx = planetFx(world.id);
  if (!fx) return;
  const WorldId id = world.id;
  const double S = planetStorm(id, t);
  if (id == WorldId::Venus || id == WorldId::Mars || id == WorldId::Neptune) {
    // The haze is transparent outside its band: fill the band only.
    const double top = std::max(0.0, hy - .14 * h), bottom = std::min(h, hy + .25 * h);
    if (bottom > top) {
      const int haze = d.linearGradient(0, top, 0, bottom);
      d.gradientStop(haze, 0, fxInk(*fx, 0));
      d.gradientStop(haze, .45, fxInk(*fx, .055 * S));
      d.gradientStop(haze, 1, fxInk(*fx, 0));
      d.fillGradient(haze);
      d.fillRect(0, top, w, bottom - top);
    }
  }
  const ParticleLook look = particleLook(id, S);
  d.strokeStyle(fxInk(*fx, look.alpha));
  d.lineWidth(.85);
  d.beginPath();
  const int n = particleCount(id, S);
  for (int i = 0; i < n; ++i) {
    // The seed ranges do not overlap, as n is at most 94 on the fixed worlds. dep scales both
    // speed and stroke length, so faster particles also leave longer strokes.
    const double a = fxRnd(i + 90), b = fxRnd(i + 300), dep = .45 + fxRnd(i + 700);
    // Computed from t rather than stepped, so no particle list is kept; yaw shifts them all
    // against the turn.
    const double x = fxFrac(a + t * look.vx * dep - .08 * yaw) * w;
    const double y = fxFrac(b + t * look.vy * dep) * h;
    if (look.groundOnly && y < hy) continue;
    if (look.above > 0 && y < look.above * hy) continue;
    d.moveTo(x, y);
    d.lineTo(x + look.dx * dep, y + look.dy * dep);
    // A second stroke across every third particle turns it into a small cross.
    if (id == WorldId::Uranus && i % 3 == 0) {
      d.moveTo(x - 2, y + 2);
      d.lineTo(x + 3, y - 1);
    }
  }
  d.stroke();
}

}  // namespace game

/*
 * Places the hills, gives the ground's height under a point and finds where a line segment meets a
 * hill. Placement first reduces the objects already in the sector to circles, then tries one hill
 * near the start and random ones after it, each kept only if hillFits accepts it. Height and ray
 * queries both read the resulting hill list through bump, so what stands on the ground and what
 * hits it agree. Objects must be placed before makeTerrainHills runs, since hills avoid just what
 * is there at that moment.
 */
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double RAY_STEP = 1.25;  // metres between ground samples along a ray
constexpr double RAY_SKIN = .025;  // rays graze the ground this far above it
// Seven halvings cut a step of 1.25 m to about 1 cm.
constexpr int RAY_BISECTIONS = 7;

constexpr int MAX_HILLS = 24;
constexpr int HILL_ATTEMPTS = 900;
constexpr int START_HILL_ATTEMPTS = 18;
constexpr double START_HILL_DISTANCE = 28, START_HILL_R = 10.8, START_HILL_H = 1.95;
constexpr double START_HILL_SWING = .34;

// A raised cosine: full height at the centre, half at d = r / 2 and zero at the rim. It is level
// at both ends, so a hill joins the flat ground without a crease. A hill of height 1.95 and radius
// 10.8 is .975 high at 5.4 m from its centre.
double bump(const Hill& q, double x, double z) {
  const double dx = x - q.x, dz = z - q.z;
  // Most samples lie far from every hill: skip the costly distance for them.
  if (std::fabs(dx) >= q.r || std::fabs(dz) >= q.r) return 0;
  const double d = math::hypot(dx, dz);
  if (d >= q.r) return 0;
  return q.h * .5 * (1 + math::cos(PI * d / q.r));
}

// Tests the segment as seen from above. A hill has no height beyond its radius, so a segment that
// stays outside every circle needs no sampling.
bool segmentNearHills(const Game& g, double ax, double az, double bx, double bz) {
  for (const Hill& q : g.sector.terrain.hills)
    if (segDist(q.x, q.z, ax, az, bx, bz) < q.r) return true;
  return false;
}

struct Segment {
  double ax, ay, az, bx, by, bz;
};

// Height of the point at fraction t above the ground, less the grazing skin.
double clearance(const Game& g, const Segment& s, double t) {
  const double x = s.ax + (s.bx - s.ax) * t;
  const double y = s.ay + (s.by - s.ay) * t;
  const double z = s.az + (s.bz - s.az) * t;
  return y - groundHeight(g, x, z) - RAY_SKIN;
}

// Keeps clearance positive at above and zero or less at below while halving the gap. Returning
// below gives a point that has reached the ground, not one just short of it.
double refineCrossing(const Game& g, const Segment& s, double above, double below) {
  for (int i = 0; i < RAY_BISECTIONS; ++i) {
    const double mid = (above + below) / 2;
    if (clearance(g, s, mid) > 0)
      above = mid;
    else
      below = mid;
  }
  return below;
}

// Everything placed before the hills, reduced to a centre and a keep-out radius.
struct KeepOut {
  double x, z, reach;
};

void addKeepOut(std::vector<KeepOut>& out, double x, double z, double r) {
  // Small objects still keep 3.5 m: a ridge rock of size 1 would reach 2.8 and gets 3.5, while
  // size 2 gets 5.6.
  out.push_back({x, z, std::fmax(3.5, r)});
}

std::vector<KeepOut> fixedObjects(const Game& g) {
  std::vector<KeepOut> out;
  for (const Prop& q : g.sector.props) addKeepOut(out, q.x, q.z, q.r);
  // Ridges and features have no radius: their size stands in for one.
  for (const RidgeRock& q : g.sector.terrain.ridges) addKeepOut(out, q.x, q.z, 2.8 * q.sz);
  for (const Feature& q : g.sector.terrain.features) addKeepOut(out, q.x, q.z, 2.8 * q.sz);
  for (const Special& q : g.sector.terrain.specials) addKeepOut(out, q.x, q.z, q.r);
  for (const Crater& q : g.sector.terrain.craters) addKeepOut(out, q.x, q.z, q.r);
  return out;
}

// Each test adds the candidate's own radius, so the gaps are measured from rim to rim: 8 m around
// the origin, 4 m between hills and 2 m beyond a keep-out circle. The field test keeps the whole
// hill inside, not just its centre.
bool hillFits(const Game& g, const std::vector<KeepOut>& fixed, const Hill& c) {
  if (math::hypot(c.x, c.z) < c.r + 8) return false;  // the start stays flat
  if (std::fabs(c.x) > FIELD_PLACEMENT - c.r || std::fabs(c.z) > FIELD_PLACEMENT - c.r)
    return false;
  for (const Hill& q : g.sector.terrain.hills)
    if (math::hypot(c.x - q.x, c.z - q.z) < q.r + c.r + 4) return false;
  for (const KeepOut& q : fixed)
    if (math::hypot(c.x - q.x, c.z - q.z) < c.r + q.reach + 2) return false;
  return true;
}

// A hill just ahead of the starting tank, swung left and right until it fits.
void placeStartHill(Game& g, const std::vector<KeepOut>& fixed) {
  for (int k = 0; k < START_HILL_ATTEMPTS; ++k) {
    // k = 0, 1, 2, 3, 4 gives angles 0, .34, -.34, .68, -.68, and the last try reaches 3.06,
    // almost straight behind. If none fits, the sector has no start hill.
    const double swing = std::ceil(k / 2.0) * START_HILL_SWING;
    const double angle = k % 2 == 1 ? swing : -swing;
    const Hill c{math::sin(angle) * START_HILL_DISTANCE, math::cos(angle) * START_HILL_DISTANCE,
                 START_HILL_R, START_HILL_H};
    if (hillFits(g, fixed, c)) {
      g.sector.terrain.hills.push_back(c);
      return;
    }
  }
}

void placeRandomHills(Game& g, const std::vector<KeepOut>& fixed, Mulberry32& stream) {
  for (int attempt = 0; attempt < HILL_ATTEMPTS; ++attempt) {
    // The start hill counts towards the limit.
    if (static_cast<int>(g.sector.terrain.hills.size()) >= MAX_HILLS) return;
    // All four draws are made before the fit is tested, so a rejected hill uses as much of the
    // stream as an accepted one.
    const double x = stream.next() * 352 - 176;
    const double z = stream.next() * 352 - 176;
    const double r = 9 + stream.next() * 8;
    const double h = 1.25 + stream.next() * 1.1;
    const Hill c{x, z, r, h};
    if (hillFits(g, fixed, c)) g.sector.terrain.hills.push_back(c);
  }
}

}  // namespace

double groundHeight(const Game& g, double x, double z) {
  double y = 0;
  // Hills placed here stand at least 4 m apart, so at most one of them adds height at a given
  // point.
  for (const Hill& q : g.sector.terrain.hills) y += bump(q, x, z);
  return y;
}

double surfaceRayHit(const Game& g, double ax, double ay, double az, double bx, double by,
                     double bz) {
  if (!segmentNearHills(g, ax, az, bx, bz)) return INF;
  const Segment s{ax, ay, az, bx, by, bz};
  // Rounding up keeps the horizontal step at or below RAY_STEP. A vertical segment has length 0
  // here and still gets one step.
  const int n = std::max(1, static_cast<int>(std::ceil(math::hypot(bx - ax, bz - az) / RAY_STEP)));
  double previous = clearance(g, s, 0);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double current = clearance(g, s, t);
    if (current <= 0 && previous > 0)
      return refineCrossing(g, s, static_cast<double>(i - 1) / n, t);
    // A segment that starts below the surface but is clear at the first sample is taken to be
    // leaving the hill, and the march goes on. From the second step on, previous is positive.
    if (i == 1 && current <= 0 && previous <= 0) return 0;  // starts buried in a hill
    previous = current;
  }
  return INF;
}

void makeTerrainHills(Game& g) {
  g.sector.terrain.hills.clear();
  const std::vector<KeepOut> fixed = fixedObjects(g);
  // The seed depends on campaign, level and premium alone, so hill placement leaves the game's
  // other random draws undisturbed.
  Mulberry32 stream = seeded(hillSeed(g.page.campaignSeed, g.run.level, g.run.premium));
  placeStartHill(g, fixed);
  placeRandomHills(g, fixed, stream);
}

}  // namespace game

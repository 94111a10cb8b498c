/*
 * Builds wire-frame meshes as vertex and edge lists, groups them into part lists for vehicles, and
 * tests a path against the upright cylinders that stand in for terrain features. Generators shape
 * a mesh around x = 0 with y up and the front towards +z; offset then places it. Fixed models live
 * in function-level statics, built on the first call and handed out by reference, while models
 * with random proportions are built anew per call. partsForClass chooses between the two kinds for
 * a vehicle. The hit test takes its cylinder from featureShapeSpec, so a feature type outside that
 * table cannot be hit.
 */
#include "render/models.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/vehicle_classes.h"
#include "shell/game.h"
#include "shell/numeric.h"
#include "shell/random.h"

namespace game {

namespace {

using Index = uint16_t;

// Narrows to 16 bits without a check, so a mesh must stay within 65536 vertices or its edges would
// wrap to the wrong ones.
Index idx(std::size_t i) {
  return static_cast<Index>(i);
}

// Edges of a closed loop over vertices first .. first + count - 1.
void addLoop(EdgeList& e, std::size_t first, std::size_t count) {
  // The modulo joins the last vertex back to the first: first 4 and count 4 give 4-5, 5-6, 6-7 and
  // 7-4.
  for (std::size_t i = 0; i < count; ++i)
    e.push_back({idx(first + i), idx(first + (i + 1) % count)});
}

// Both triangles (vertices 0-2 below, 3-5 above) and the three uprights.
EdgeList triangularPrismEdges() {
  EdgeList e;
  addLoop(e, 0, 3);
  addLoop(e, 3, 3);
  for (Index i = 0; i < 3; ++i) e.push_back({i, idx(i + 3)});
  return e;
}

}  // namespace

// Vertices 0-3 are the bottom and 4-7 the top in the same order, so upright i joins i to i + 4. y
// is the height of the underside, not of the middle.
MeshPtr makeBox(double w, double h, double l, double y) {
  const double x = w / 2, z = l / 2;
  std::vector<Vec3> v;
  for (double yy : {y, y + h}) {
    v.push_back({-x, yy, -z});
    v.push_back({x, yy, -z});
    v.push_back({x, yy, z});
    v.push_back({-x, yy, z});
  }
  EdgeList e;
  addLoop(e, 0, 4);
  addLoop(e, 4, 4);
  for (Index i = 0; i < 4; ++i) e.push_back({i, idx(i + 4)});
  return makeMesh(std::move(v), std::move(e));
}

MeshPtr pyramid(double w, double h) {
  const double s = w / 2;
  std::vector<Vec3> v = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, h, 0}};
  EdgeList e;
  addLoop(e, 0, 4);
  for (Index i = 0; i < 4; ++i) e.push_back({i, 4});
  return makeMesh(std::move(v), std::move(e));
}

// Wide end at -z, point at +z. roof is the half-width of the top as a share of the full width, so
// .5 would make the top as wide as the base; w 2.6 and roof .38 give .988 above against 1.3 below.
MeshPtr wedge(double w, double h, double l, double y, double roof) {
  const double top = y + h;
  std::vector<Vec3> v = {{-w / 2, y, -l / 2},        {w / 2, y, -l / 2},        {0, y, l / 2},
                         {-w * roof, top, -.22 * l}, {w * roof, top, -.22 * l}, {0, top, l / 2}};
  EdgeList e = triangularPrismEdges();
  // Diagonals brace the sloped faces so the hull reads as solid from any side.
  e.push_back({0, 4});
  e.push_back({1, 3});
  e.push_back({0, 5});
  e.push_back({1, 5});
  return makeMesh(std::move(v), std::move(e));
}

// Runs from z = 0 to its tip at z = l, whereas makeBox is centred on z, so an offset places the
// butt of a gun rather than its middle.
MeshPtr lance(double w, double h, double l, double y) {
  std::vector<Vec3> v;
  for (double yy : {y, y + h}) {
    v.push_back({-w / 2, yy, 0});
    v.push_back({w / 2, yy, 0});
    v.push_back({0, yy, l});
  }
  EdgeList e = triangularPrismEdges();
  e.push_back({0, 4});
  e.push_back({1, 3});
  return makeMesh(std::move(v), std::move(e));
}

// Vertex 0 is the foot, 1-4 an uneven ring and 5 the tip; the edge loops rely on that numbering.
MeshPtr crystalMesh() {
  std::vector<Vec3> v = {{0, 0, 0},       {-.55, 1.8, -.45}, {.58, 1.6, -.32},
                         {.52, 2.2, .48}, {-.45, 1.4, .5},   {0, 4.9, .08}};
  EdgeList e;
  for (Index i = 1; i <= 4; ++i) e.push_back({0, i});
  addLoop(e, 1, 4);
  for (Index i = 1; i <= 4; ++i) e.push_back({i, 5});
  return makeMesh(std::move(v), std::move(e));
}

// Draws the side count, then a radius per foot vertex, then three numbers per top vertex. Changing
// that order changes the rock a given random state yields.
MeshPtr rockMesh(Game& g) {
  const double sides = rand(g, 0, 4);
  // A draw of 2.6 gives 5 + 2 = 7 sides.
  const std::size_t n = 5 + static_cast<std::size_t>(std::floor(sides));
  std::vector<Vec3> v;
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = static_cast<double>(i) * TAU / static_cast<double>(n);
    const double r = rand(g, .65, 1.3);
    v.push_back({std::cos(angle) * r, 0, std::sin(angle) * r});
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Copied, not referenced: push_back may reallocate v and leave a reference dangling.
    const Vec3 base = v[i];
    const double sx = rand(g, .35, .8);
    const double y = rand(g, .5, 1.7);
    const double sz = rand(g, .35, .8);
    v.push_back({base.x * sx, y, base.z * sz});
  }
  EdgeList e;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = (i + 1) % n;
    e.push_back({idx(i), idx(next)});
    e.push_back({idx(i), idx(n + i)});
    e.push_back({idx(n + i), idx(n + next)});
    // Every second side gets a diagonal. With an odd n the last side and side 0 both have one:
    // five sides brace 0, 2 and 4.
    if (i % 2 == 0) e.push_back({idx(i), idx(n + next)});
  }
  return makeMesh(std::move(v), std::move(e));
}

// Stacks eight-cornered rings and joins corner i of each to corner i of the ring before, so rings
// must be listed in order along the hull's height. shift slides a ring along z in plain units,
// unscaled by l, and ch is the share of each half-side cut away at the corners: w 3.45, sx 1 and
// ch .24 give x 1.725 and xi 1.311. An empty list gives no vertices or edges.
MeshPtr bevelHull(double w, double l, const std::vector<HullRing>& rings) {
  std::vector<Vec3> v;
  EdgeList e;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const HullRing& ring = rings[k];
    const double x = w * ring.sx / 2, z = l * ring.sz / 2, b = ring.ch;
    const double xi = x * (1 - b), zi = z * (1 - b), y = ring.y, s = ring.shift;
    const std::size_t first = v.size();
    v.push_back({-xi, y, -z + s});
    v.push_back({xi, y, -z + s});
    v.push_back({x, y, -zi + s});
    v.push_back({x, y, zi + s});
    v.push_back({xi, y, z + s});
    v.push_back({-xi, y, z + s});
    v.push_back({-x, y, zi + s});
    v.push_back({-x, y, -zi + s});
    addLoop(e, first, 8);
    if (k > 0)
      for (std::size_t i = 0; i < 8; ++i) e.push_back({idx(first - 8 + i), idx(first + i)});
  }
  return makeMesh(std::move(v), std::move(e));
}

// Extrudes a six-point side profile across the width, with its end points at .45 of the height.
// lift raises the whole shape, so h .67 spans y .04 to .71.
MeshPtr trackPrism(double w, double l, double h) {
  const double lift = .04;
  const double profile[6][2] = {{-l / 2, .45 * h}, {-.33 * l, 0}, {.33 * l, 0},
                                {l / 2, .45 * h},  {.33 * l, h},  {-.33 * l, h}};
  std::vector<Vec3> v;
  for (double x : {-w / 2, w / 2})
    for (const auto& p : profile) v.push_back({x, p[1] + lift, p[0]});
  EdgeList e;
  addLoop(e, 0, 6);
  addLoop(e, 6, 6);
  for (Index i = 0; i < 6; ++i) e.push_back({i, idx(i + 6)});
  return makeMesh(std::move(v), std::move(e));
}

// y is the hub height here, not the underside: radius .58 at y .59 leaves the lowest vertex at
// .01.
MeshPtr wheelMesh(double r, double w, double y) {
  std::vector<Vec3> v;
  for (double x : {-w / 2, w / 2})
    for (int k = 0; k < 8; ++k) {
      const double angle = k * TAU / 8;
      v.push_back({x, y + std::sin(angle) * r, std::cos(angle) * r});
    }
  EdgeList e;
  addLoop(e, 0, 8);
  addLoop(e, 8, 8);
  for (Index i = 0; i < 8; ++i) e.push_back({i, idx(i + 8)});
  return makeMesh(std::move(v), std::move(e));
}

// count is per side, so the list holds twice as many. Subtracting (count - 1) / 2.0 centres the
// row: three wheels stand at -1.48, 0 and 1.48, two at -.74 and .74. Integer division would put
// two wheels at 0 and 1.48.
Model wheels(int count) {
  static const MeshPtr wheel = wheelMesh(.58, .46, .59);
  Model parts;
  for (double x : {-1.52, 1.52})
    for (int i = 0; i < count; ++i)
      parts.push_back(offset(wheel, x, (i - (count - 1) / 2.0) * 1.48));
  return parts;
}

// The lambda runs once, on the first call. Within it barrel, track and archLeg must be made before
// the meshes offset from them.
const SharedMeshes& shared() {
  static const SharedMeshes meshes = [] {
    SharedMeshes m;
    m.barrel = lance(.22, .22, 3.05, 1.38);
    m.gun = offset(m.barrel, 0, 1.5);
    m.track = makeBox(.72, .72, 4.7, .04);
    m.leftTrack = offset(m.track, -1.68, 0);
    m.rightTrack = offset(m.track, 1.68, 0);
    m.cube = makeBox(4, 4, 4);
    m.beacon = pyramid(2.4, 4.7);
    m.slab = makeBox(1.35, 4.8, 2.1, .1);
    m.spire = pyramid(2.1, 7.2);
    m.spireLow = pyramid(1.9, 4.8);
    m.mesa = makeBox(2.8, 3.1, 2.8, .1);
    // Starts at 3.05, just under the mesa's top at 3.2, and is wider by .8 on each side.
    m.capstone = makeBox(4.4, .55, 4.4, 3.05);
    m.crystal = crystalMesh();
    m.finMesh = wedge(1.6, 4.8, 2.1, .1, .18);
    m.podMesh = makeBox(1.9, 1.35, 2.7, .55);
    m.archLeg = makeBox(.7, 3.9, .7, .1);
    m.archTop = makeBox(3.2, .7, .9, 3.35);
    m.archLeftLeg = offset(m.archLeg, -1.1, 0);
    m.archRightLeg = offset(m.archLeg, 1.1, 0);
    m.platform =
        bevelHull(4.2, 4.2, {{0, .95, .95, 0, .24}, {.65, 1, 1, 0, .24}, {1.15, .85, .85, 0, .24}});
    return m;
  }();
  return meshes;
}

// Part order matters: hull, two tracks, turret, gun, roof box. buildPlayerParts replaces the gun
// by its index, 4.
const Model& classicParts() {
  static const Model parts = [] {
    const MeshPtr track = trackPrism(.76, 4.35, .67);
    return Model{
        bevelHull(3.45, 4.5,
                  {{.27, .68, .77, 0, .2}, {.69, 1, 1, 0, .24}, {1.0, .73, .68, -.08, .22}}),
        offset(track, -1.42, 0),
        offset(track, 1.42, 0),
        bevelHull(1.95, 2.1, {{1, .98, 1, -.16, .22}, {1.85, .56, .58, -.34, .3}}),
        offset(makeBox(.48, .48, 1.45, 1.34), 0, .95),
        offset(makeBox(.45, .32, .5, 1.83), 0, -.35),
    };
  }();
  return parts;
}

namespace {

// Works on a copy, so the cached classic list stays as it is, and mirrors its additions over s =
// -1 and 1. Four per side bring 6 parts to 14; the laser adds three more per side for 20.
Model buildPlayerParts(bool laser) {
  Model parts = classicParts();
  // Swaps in a thicker gun at the same index; appending it would leave the classic gun in the list
  // as well.
  parts[4] = offset(makeBox(.64, .58, 1.48, 1.29), 0, .95);
  for (double s : {-1.0, 1.0}) {
    parts.push_back(offset(makeBox(.68, .72, 1.55, 1.18), 1.53 * s, .12));
    for (double j : {-1.0, 1.0})
      parts.push_back(offset(makeBox(.21, .21, .56, 1.4 + j * .18), 1.53 * s, 1.05));
    parts.push_back(offset(makeBox(.38, .28, .6, 1.18), .67 * s, -.88));
    if (laser) {
      parts.push_back(offset(makeBox(.26, .26, 1.03, 1.95), .86 * s, .27));
      for (double k : {-1.0, 1.0})
        parts.push_back(offset(makeBox(.075, .12, .58, 2.02), .86 * s + k * .16, 1.02));
    }
  }
  return parts;
}

}  // namespace

// Both variants are built on the first call, whichever is asked for; later calls only choose
// between them.
const Model& playerParts(bool laserReady) {
  static const Model standard = buildPlayerParts(false);
  static const Model laser = buildPlayerParts(true);
  return laserReady ? laser : standard;
}

// Calls rand 19 times in a set order whatever the class, so classKey changes the number of guns
// but not how many draws are used.
Model proceduralTank(Game& g, const std::string& classKey) {
  const double w = rand(g, 2.65, 3.8);
  const double l = rand(g, 3.9, 5.25);
  const double h = rand(g, .72, 1.16);
  const double tw0 = rand(g, .55, .82);
  const double th0 = rand(g, .42, .74);
  const double trackLength = l * rand(g, .88, 1.03);
  const double y0 = th0 * .42;
  const double roof = rand(g, .53, .82);
  const double nose = rand(g, .16, .42);
  const double shift = rand(g, -.4, .15);
  const double roofLength = rand(g, .62, .85);
  Model parts;
  parts.push_back(bevelHull(w, l,
                            {{y0, .72, .82, 0, .18},
                             {y0 + h * .47, 1, 1, 0, nose},
                             {y0 + h, roof, roofLength, shift, nose}}));
  // Moving each track in by half its width puts its outer face level with the hull's widest ring:
  // w 3 and tw0 .6 give an offset of 1.2, and 1.2 + .3 = 1.5.
  const MeshPtr track = trackPrism(tw0, trackLength, th0);
  parts.push_back(offset(track, -(w - tw0) / 2, 0));
  parts.push_back(offset(track, (w - tw0) / 2, 0));

  const double y = y0 + h;
  const double tw = w * rand(g, .47, .67);
  const double tl = l * rand(g, .32, .54);
  const double th = rand(g, .42, .91);
  const double tz = rand(g, -.55, .25);
  const double top = rand(g, .44, .9);
  const double topLength = rand(g, .55, .9);
  parts.push_back(bevelHull(tw, tl, {{y, 1, 1, tz, .22}, {y + th, top, topLength, tz - .1, .28}}));

  const bool twin = classKey == "hunter" || classKey == "phantom" || classKey == "mammoth";
  const int count = twin ? 2 : 1;
  const double bl = rand(g, 1.8, 3.4);
  const double bw = rand(g, .2, .44);
  // Twin guns share this mesh at x -.35 and .35; a single gun lands at 0. As the box is centred on
  // z, adding bl / 2 puts its rear end at tz + tl * .35, short of the turret's front at tz + tl *
  // .5.
  const MeshPtr barrel = makeBox(bw, bw, bl, y + th * .38);
  for (int i = 0; i < count; ++i)
    parts.push_back(offset(barrel, (i - (count - 1) / 2.0) * .7, tz + tl * .35 + bl / 2));

  // Rolled even when no cupola follows, which keeps the number of draws fixed.
  const double cupolaRoll = rand(g, 0, 1);
  if (cupolaRoll < .45) parts.push_back(offset(makeBox(.38, .28, .45, y + th), 0, tz - .3));
  return parts;
}

// Draws only the width and length. The pod has fixed proportions, so one static mesh serves every
// call and only its placement scales with the hull.
Model hoverParts(Game& g) {
  const double w = rand(g, 3.0, 3.8);
  const double l = rand(g, 4.0, 5.1);
  static const MeshPtr pod = bevelHull(.9, 1.6, {{.75, 1, 1, 0, .2}, {1.25, .78, .85, 0, .2}});
  return Model{
      bevelHull(w, l, {{.42, .84, .83, 0, .24}, {.75, 1, 1, 0, .32}, {1.05, .82, .86, 0, .24}}),
      bevelHull(w * .8, l * .78, {{1.05, 1, 1, 0, .24}, {1.48, .65, .65, -.2, .25}}),
      offset(makeBox(.25, .25, 2.4, 1.38), 0, 1.25),
      offset(pod, -w * .39, -l * .3),
      offset(pod, w * .39, -l * .3),
  };
}

// Body, upper box and two guns, starting 2.6 above the ground; the list holds no legs.
const Model& walkerParts() {
  static const Model parts = [] {
    const MeshPtr gun = makeBox(.25, .25, 2.7, 3.5);
    return Model{
        bevelHull(2.6, 3.0,
                  {{2.6, .72, .75, 0, .2}, {3.3, 1, 1, 0, .23}, {3.95, .72, .72, -.1, .3}}),
        makeBox(1.25, .55, 1.35, 3.8),
        offset(gun, -.7, 1.8),
        offset(gun, .7, 1.8),
    };
  }();
  return parts;
}

namespace {
// Hull, a wheel set, then turret and gun: the wheeled scouts' layout.
Model wheeledParts(MeshPtr hull, int wheelCount, MeshPtr turret, MeshPtr gun) {
  Model m{std::move(hull)};
  // Wheels take the indices from 1, so later parts move with the count: two wheels per side put
  // the turret at 5 and the gun at 6.
  for (const MeshPtr& wheel : wheels(wheelCount)) m.push_back(wheel);
  m.push_back(std::move(turret));
  m.push_back(std::move(gun));
  return m;
}
}  // namespace

const Model& lynxParts() {
  static const Model parts =
      wheeledParts(wedge(2.6, .72, 3.8, .65, .38), 2, makeBox(1.25, .62, 1.3, 1.35),
                   offset(shared().gun, 0, .1));
  return parts;
}

// The turret starts at 1.8, exactly the top of the hull box (.45 + 1.35), so the two heights must
// change together.
const Model& badgerParts() {
  static const Model parts{makeBox(2.9, 1.35, 4.6, .45), shared().leftTrack, shared().rightTrack,
                           wedge(1.65, .55, 2.1, 1.8, .35),
                           offset(lance(.23, .25, 2.9, 2.05), 0, .8)};
  return parts;
}

const Model& scorpionParts() {
  static const Model parts =
      wheeledParts(wedge(2.85, .9, 4.5, .65, .43), 3, makeBox(1.4, .75, 1.65, 1.55),
                   offset(lance(.37, .32, 3.2, 1.8), 0, .7));
  return parts;
}

// Shape is tested before key, so a class with one of the three named shapes never reaches the key
// tests. Only the hover and procedural branches draw random numbers. Returning by value gives the
// caller its own list even when the source is cached.
Model partsForClass(Game& g, int classIndex) {
  const VehicleClass& cls = classFor(classIndex);
  const std::string shape = cls.shape;
  const std::string key = cls.key;
  if (shape == "walker") return walkerParts();
  if (shape == "hover") return hoverParts(g);
  if (shape == "classic") return classicParts();
  if (key == "lynx") return lynxParts();
  if (key == "scorpion") return scorpionParts();
  if (key == "badger") return badgerParts();
  return proceduralTank(g, key);
}

std::optional<Cylinder> featureShapeSpec(const Feature& f) {
  struct Entry {
    const char* type;
    double r, h;
  };
  static const Entry table[] = {
      {"slab", 2.4, 5.0},     {"spire", 2.3, 7.3},      {"spireLow", 1.8, 4.8},  {"mesa", 4.6, 3.8},
      {"platform", 4.8, 1.4}, {"ringspire", 1.45, 6.8}, {"crystal", 1.45, 6.8},  {"fin", 2.4, 5.2},
      {"pod", 2.0, 4.2},      {"arch", 3.7, 4.4},       {"stoneTree", 2.5, 8.7},
  };
  for (const Entry& entry : table)
    if (f.type == entry.type) return Cylinder{entry.r * f.sz, entry.h * f.sz};
  return std::nullopt;
}

namespace {

// Horizontal distance from (px, pz) to the segment (ax, az)-(bx, bz).
double segmentDistanceXZ(double px, double pz, double ax, double az, double bx, double bz) {
  const double dx = bx - ax, dz = bz - az;
  const double lengthSq = dx * dx + dz * dz;
  double t = 0;
  // Clamping keeps the nearest point on the segment rather than on its extended line. A
  // zero-length segment leaves t at 0 and measures to its start.
  if (lengthSq > 0) t = clamp(((px - ax) * dx + (pz - az) * dz) / lengthSq, 0, 1);
  return std::hypot(ax + dx * t - px, az + dz * t - pz);
}

}  // namespace

// Returns the fraction of the path from a to b at which it enters the cylinder: 0 if it starts
// inside, infinity on a miss, so results can be compared directly to find the nearest.
double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz) {
  constexpr double kMiss = std::numeric_limits<double>::infinity();
  const std::optional<Cylinder> shape = featureShapeSpec(f);
  if (!shape) return kMiss;
  const double r = shape->r, h = shape->h;
  // Cheap rejection before any sampling. The 1.2 margin only lets more paths through; the inside
  // test still uses the bare radius.
  if (segmentDistanceXZ(f.x, f.z, ax, az, bx, bz) > r + 1.2) return kMiss;
  const auto inside = [&](double t) {
    const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t, z = az + (bz - az) * t;
    return y >= 0 && y <= h && std::hypot(x - f.x, z - f.z) <= r;
  };
  if (inside(0)) return 0;
  const double length =
      std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay) + (bz - az) * (bz - az));
  // Samples lie no further apart than .22 of the radius, or .45 for small features. A 20-unit path
  // at r 4.6 has a limit of 1.012 and takes 20 steps; short paths still take 6.
  const int steps = std::max(6, static_cast<int>(std::ceil(length / std::max(.45, .22 * r))));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (!inside(t)) continue;
    // The previous sample was outside, or the function would have returned already, so an entry
    // lies between lo and hi. Eight halvings keep lo outside and hi inside while narrowing the gap
    // to 1/256 of a step.
    double lo = static_cast<double>(i - 1) / steps, hi = t;
    for (int k = 0; k < 8; ++k) {
      const double mid = (lo + hi) / 2;
      if (inside(mid))
        hi = mid;
      else
        lo = mid;
    }
    // hi rather than lo, so the reported point lies within the cylinder.
    return hi;
  }
  return kMiss;
}

}  // namespace game

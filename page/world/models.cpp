/*
 * Builds the ground's wire-frame models as vertex lists and edge lists, which makeMesh turns into
 * meshes. Rocks and cover prisms are made anew on each call from a lower and an upper ring of n
 * points, with point i of the lower ring joined to point n + i above it. The fixed models are
 * built together on the first use of groundMeshes and handed out by reference from then on. Rocks
 * take their shape from the random source, so the order of rockMesh calls matters for a repeatable
 * sector.
 */
#include "world/models.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "game/random.h"

namespace game {

namespace {
uint16_t idx(std::size_t i) {
  return edgeIndex(i);
}
}  // namespace

// Point 0 is the foot, points 1 to 4 form an uneven ring and point 5 is the tip; the edges refer
// to these positions, so reordering the points breaks the shape.
MeshPtr crystalMesh() {
  std::vector<Vec3> v = {{0, 0, 0},       {-.55, 1.8, -.45}, {.58, 1.6, -.32},
                         {.52, 2.2, .48}, {-.45, 1.4, .5},   {0, 4.9, .08}};
  EdgeList e;
  for (uint16_t i = 1; i <= 4; ++i) e.push_back({0, i});
  addLoop(e, 1, 4);
  for (uint16_t i = 1; i <= 4; ++i) e.push_back({i, 5});
  return makeMesh(std::move(v), std::move(e));
}

MeshPtr rockMesh(Game& g) {
  // The draw is floored before it is added: 2.7 gives 5 + 2 = 7 sides.
  const double sides = rand(g, 0, 4);
  const std::size_t n = 5 + static_cast<std::size_t>(std::floor(sides));
  std::vector<Vec3> v;
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = static_cast<double>(i) * TAU / static_cast<double>(n);
    const double r = rand(g, .65, 1.3);
    v.push_back({math::cos(angle) * r, 0, math::sin(angle) * r});
  }
  // The upper ring pulls each base point inwards by separate factors in x and z, using three draws
  // per point in the order sx, y, sz. Swapping or skipping a draw changes this rock and whatever
  // is drawn after it.
  for (std::size_t i = 0; i < n; ++i) {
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
    // Even sides get a diagonal. With n = 5 these are sides 0, 2 and 4, so sides 4 and 0 carry one
    // next to each other.
    if (i % 2 == 0) e.push_back({idx(i), idx(n + next)});
  }
  return makeMesh(std::move(v), std::move(e));
}

MeshPtr coverMesh(int kind, double r, double h) {
  const int n = 4 + 2 * kind;  // square, hexagonal or octagonal prism
  const double topR = kind == 2 ? .55 * r : r;
  std::vector<Vec3> v;
  for (int i = 0; i < n; ++i) {
    // Starting at 45 degrees sets the square prism's sides parallel to the x and z axes, about .71
    // r from the centre.
    const double angle = TAU * i / n + PI / 4;
    v.push_back({math::cos(angle) * r, 0, math::sin(angle) * r});
  }
  for (int i = 0; i < n; ++i) {
    const double angle = TAU * i / n + PI / 4;
    v.push_back({math::cos(angle) * topR, h, math::sin(angle) * topR});
  }
  EdgeList e;
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<uint16_t>(i), b = static_cast<uint16_t>((i + 1) % n);
    e.push_back({a, b});
    e.push_back({static_cast<uint16_t>(n + a), static_cast<uint16_t>(n + b)});
    e.push_back({a, static_cast<uint16_t>(n + a)});
  }
  if (kind == 2)
    for (int i = 0; i < n; ++i)
      e.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(n + (i + 1) % n)});
  return makeMesh(std::move(v), std::move(e));
}

const GroundMeshes& groundMeshes() {
  static const GroundMeshes meshes = [] {
    GroundMeshes m;
    m.cube = makeBox(4, 4, 4);
    m.beacon = pyramid(2.4, 4.7);
    m.slab = makeBox(1.35, 4.8, 2.1, .1);
    m.spire = pyramid(2.1, 7.2);
    m.spireLow = pyramid(1.9, 4.8);
    m.mesa = makeBox(2.8, 3.1, 2.8, .1);
    m.capstone = makeBox(4.4, .55, 4.4, 3.05);
    m.crystal = crystalMesh();
    m.finMesh = wedge(1.6, 4.8, 2.1, .1, .18);
    m.podMesh = makeBox(1.9, 1.35, 2.7, .55);
    m.archLeg = makeBox(.7, 3.9, .7, .1);
    m.archTop = makeBox(3.2, .7, .9, 3.35);
    // The placed legs are made from archLeg, which must be built before them.
    m.archLeftLeg = offset(m.archLeg, -1.1, 0);
    m.archRightLeg = offset(m.archLeg, 1.1, 0);
    m.platform =
        bevelHull(4.2, 4.2, {{0, .95, .95, 0, .24}, {.65, 1, 1, 0, .24}, {1.15, .85, .85, 0, .24}});
    return m;
  }();
  return meshes;
}

}  // namespace game

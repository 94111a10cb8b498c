/*
 * Generates vertex lists and the index pairs joining them, then hands both to makeMesh. Shapes
 * such as the box are two matching outlines, closed by addLoop and joined corner to corner, so the
 * order in which vertices are pushed decides what the edges connect. Width runs along x, height
 * along y and length along z. Collision planes come from the vertices alone, so extra edges change
 * only the drawing.
 */
#include "base/shapes.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"

namespace game {

namespace {

using Index = uint16_t;

Index idx(std::size_t i) {
  return edgeIndex(i);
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

// The modulo joins the last vertex back to the first: first 3 and count 3 give 3-4, 4-5 and 5-3. A
// count of 0 adds nothing.
void addLoop(EdgeList& e, std::size_t first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    e.push_back({idx(first + i), idx(first + (i + 1) % count)});
}

// y is the underside, and the box is centred on x and z; the lower ring gets indices 0-3, the
// upper 4-7.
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

// roof is the top's half width as a share of w: the default .45 makes the top .9 w wide against w
// below. Vertices 2 and 5 form the nose at +z.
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

// Runs from z = 0 to z = l, so the origin lies at its blunt end, not its middle.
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

MeshPtr bevelHull(double w, double l, const std::vector<HullRing>& rings) {
  std::vector<Vec3> v;
  EdgeList e;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const HullRing& ring = rings[k];
    // ch cuts each corner by a share of the half size: with w 4, sx 1 and ch .25, x is 2 and xi
    // 1.5.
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
    // The first ring has none before it to join, and first - 8 would wrap below zero.
    if (k > 0)
      for (std::size_t i = 0; i < 8; ++i) e.push_back({idx(first - 8 + i), idx(first + i)});
  }
  return makeMesh(std::move(v), std::move(e));
}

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

MeshPtr wheelMesh(double r, double w, double y) {
  std::vector<Vec3> v;
  for (double x : {-w / 2, w / 2})
    for (int k = 0; k < 8; ++k) {
      const double angle = k * TAU / 8;
      v.push_back({x, y + math::sin(angle) * r, math::cos(angle) * r});
    }
  EdgeList e;
  addLoop(e, 0, 8);
  addLoop(e, 8, 8);
  for (Index i = 0; i < 8; ++i) e.push_back({i, idx(i + 8)});
  return makeMesh(std::move(v), std::move(e));
}

Model wheels(int count) {
  static const MeshPtr wheel = wheelMesh(.58, .46, .59);
  Model parts;
  // Each row is centred on z = 0: 3 wheels sit at -1.48, 0 and 1.48, and 2 at -.74 and .74.
  // Dividing by 2.0 keeps the half step that even counts need.
  for (double x : {-1.52, 1.52})
    for (int i = 0; i < count; ++i)
      parts.push_back(offset(wheel, x, (i - (count - 1) / 2.0) * 1.48));
  return parts;
}

}  // namespace game

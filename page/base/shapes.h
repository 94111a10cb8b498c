// Generators of the wire-frame shapes the models are built from: boxes, prisms,
// bevelled hulls, track and wheel sets. Each returns a new shared mesh.
#pragma once

#include <vector>

#include "base/mesh.h"

namespace game {

MeshPtr makeBox(double w, double h, double l, double y = 0);
MeshPtr pyramid(double w, double h);
MeshPtr wedge(double w, double h, double l, double y = 0, double roof = .45);
MeshPtr lance(double w, double h, double l, double y = 0);
struct HullRing {
  double y, sx, sz, shift, ch = .25;
};
MeshPtr bevelHull(double w, double l, const std::vector<HullRing>& rings);
MeshPtr trackPrism(double w, double l, double h);
MeshPtr wheelMesh(double r, double w, double y);
// Two rows of `count` wheels, one under each side of a hull.
Model wheels(int count);

// Edge-building helpers shared by the generators here and elsewhere.
inline uint16_t edgeIndex(std::size_t i) {
  return static_cast<uint16_t>(i);
}
// Edges of a closed loop over vertices first .. first + count - 1.
void addLoop(EdgeList& e, std::size_t first, std::size_t count);

}  // namespace game

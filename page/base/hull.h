// The convex hull of a mesh as its outward face planes, the shape every solid
// part collides as.
#pragma once

#include <vector>

namespace game {

// A face plane: unit outward normal n and offset d; hull points q satisfy n.q <= d.
struct Plane {
  double nx, ny, nz, d;
};

struct HullPlanes {
  std::vector<Plane> planes;
  double r = 0;  // the largest horizontal distance of a vertex from the mesh's origin
};

}  // namespace game

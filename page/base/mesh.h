// Wire-frame meshes: vertices and edge index pairs. Meshes are immutable once made
// and shared by pointer, so collision caches and drawing can key on identity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/hull.h"

namespace game {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

using Edge = std::array<uint16_t, 2>;
using EdgeList = std::vector<Edge>;

struct Mesh {
  std::vector<Vec3> v;
  std::shared_ptr<const EdgeList> e;
  // The hull's planes, filled on first use by meshPlanes (combat/collision.h).
  mutable std::shared_ptr<const HullPlanes> hull = nullptr;
};

using MeshPtr = std::shared_ptr<const Mesh>;
using Model = std::vector<MeshPtr>;  // a part list drawn at one placement

inline MeshPtr makeMesh(std::vector<Vec3> v, EdgeList e) {
  return std::make_shared<const Mesh>(
      Mesh{std::move(v), std::make_shared<const EdgeList>(std::move(e)), nullptr});
}

// A copy shifted by (x, 0, z) that shares the edge list of m.
inline MeshPtr offset(const MeshPtr& m, double x, double z) {
  Mesh shifted{m->v, m->e, nullptr};  // new vertices, so no hull yet
  for (Vec3& p : shifted.v) {
    p.x += x;
    p.z += z;
  }
  return std::make_shared<const Mesh>(std::move(shifted));
}

}  // namespace game

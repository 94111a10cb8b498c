// The ground's wire-frame models: generated rocks, the cover blocks' prisms and
// the shared meshes of blocks, beacons, terrain features and landmarks.
#pragma once

#include "base/mesh.h"

namespace game {

struct Game;

// A random rock, drawn from the current random source in a fixed order.
MeshPtr rockMesh(Game& g);
// Square, hexagonal or octagonal prism (kind 0, 1, 2) of radius r and height h.
MeshPtr coverMesh(int kind, double r, double h);
MeshPtr crystalMesh();

// Meshes made once and shared.
struct GroundMeshes {
  MeshPtr cube, beacon, slab, spire, spireLow, mesa, capstone, crystal, finMesh, podMesh, archLeg,
      archTop, platform;
  MeshPtr archLeftLeg, archRightLeg;  // archLeg placed under each end of archTop
};
const GroundMeshes& groundMeshes();

}  // namespace game

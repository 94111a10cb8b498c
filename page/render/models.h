// The wire-frame models: part generators, shared meshes, the player's tank,
// the enemy vehicle families, features and landmarks. Generators that draw
// random numbers take the game record and draw in a fixed order.
#pragma once

#include <optional>
#include <string>

#include "render/mesh.h"

namespace game {

struct Game;
struct Foe;
struct Feature;
struct Special;
struct Prop;
struct Effect;

// Generators.
MeshPtr makeBox(double w, double h, double l, double y = 0);
MeshPtr pyramid(double w, double h);
MeshPtr wedge(double w, double h, double l, double y = 0, double roof = .45);
MeshPtr lance(double w, double h, double l, double y = 0);
MeshPtr crystalMesh();
MeshPtr rockMesh(Game& g);
struct HullRing {
  double y, sx, sz, shift, ch = .25;
};
MeshPtr bevelHull(double w, double l, const std::vector<HullRing>& rings);
MeshPtr trackPrism(double w, double l, double h);
MeshPtr wheelMesh(double r, double w, double y);
Model wheels(int count);

// Meshes made once and shared.
struct SharedMeshes {
  MeshPtr barrel, gun, track, leftTrack, rightTrack, cube, beacon, slab, spire, spireLow, mesa,
      capstone, crystal, finMesh, podMesh, archLeg, archTop, platform;
  MeshPtr archLeftLeg, archRightLeg;  // archLeg placed under each end of archTop
};
const SharedMeshes& shared();

// Vehicles.
const Model& classicParts();
const Model& playerParts(bool laserReady);  // cached per variant
Model proceduralTank(Game& g, const std::string& classKey);
Model hoverParts(Game& g);
const Model& walkerParts();
const Model& lynxParts();
const Model& badgerParts();
const Model& scorpionParts();
// The model a vehicle of this class gets when it arrives.
Model partsForClass(Game& g, int classIndex);

// Collision cylinder of a feature kind, scaled by its size; empty for others.
struct Cylinder {
  double r, h;
};
std::optional<Cylinder> featureShapeSpec(const Feature& f);
inline bool solidFeature(const Feature& f) {
  return featureShapeSpec(f).has_value();
}
double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz);

}  // namespace game

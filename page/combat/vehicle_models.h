// The vehicles' wire-frame models: the player's tank, the fixed designs of the
// enemy families and the procedural tanks and hovercraft, whose generators draw
// random numbers in a fixed order.
#pragma once

#include "base/mesh.h"
#include "game/combat_types.h"

namespace game {

struct Game;

// Gun and track meshes the vehicle families share.
struct VehicleMeshes {
  MeshPtr barrel, gun, track, leftTrack, rightTrack;
};
const VehicleMeshes& vehicleMeshes();

const Model& classicParts();
const Model& playerParts(bool laserReady);  // cached per variant
Model proceduralTank(Game& g, VehicleKind kind);
Model hoverParts(Game& g);
const Model& walkerParts();
const Model& lynxParts();
const Model& badgerParts();
const Model& scorpionParts();
// The model a vehicle of this class gets when it arrives.
Model partsForClass(Game& g, VehicleKind kind);

}  // namespace game

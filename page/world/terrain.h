// Building a sector and the ground rules every subsystem shares: ground height,
// rays against the hills, free placement, and the phase-shifting cover blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/mesh.h"

namespace game {

struct Game;
struct Prop;
struct World;

// Builds the sector for g.level and g.premium from the campaign seed.
void makeWorld(Game& g);
// The feature kinds a world picks from; a doubled entry doubles its chance.
std::vector<std::string> featurePoolFor(const World& w);
// The sector's phase-shifting cover blocks (part of building a sector).
void addCovers(Game& g);
// The rolling hills, from their own stream, around everything already placed.
void makeTerrainHills(Game& g);

double groundHeight(const Game& g, double x, double z);
// Fraction in [0, 1] of the segment a->b where it first enters the hills, or
// +infinity (the flat ground at height 0 is the caller's business).
double surfaceRayHit(const Game& g, double ax, double ay, double az, double bx, double by,
                     double bz);

struct GroundPoint {
  double x, z;
};
// A free position between min and max metres from the player.
GroundPoint spot(Game& g, double min, double max);

MeshPtr coverMesh(int kind, double r, double h);
// 0 shielding, 1 warning, 2 open; 0 for anything that is not a cover.
int coverState(const Game& g, const Prop& o);
bool protects(const Game& g, const Prop& o);
// The cover that just opened near the player and earned an alert this step.
struct CoverSignal {
  uint32_t id;
  double pan;  // sin(bearing to the cover - heading): -1 left .. 1 right
};
std::optional<CoverSignal> updateCoverSignals(Game& g);

// A hash of a built sector's layout (positions to the millimetre, kinds, sizes,
// mesh vertex counts), for comparing builds across platforms.
std::string layoutDigest(const Game& g);
// Builds (seed, level, centauri) in a scratch record and digests it.
std::string layoutDigestFor(uint32_t seed, int level, bool centauri);

}  // namespace game

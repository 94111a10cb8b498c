// Collision shapes of the world's objects and the queries against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "base/mesh.h"
#include "base/numeric.h"

namespace game {

struct Feature;
struct Foe;
struct Game;
struct Ghost;
struct Player;
struct Prop;
struct RidgeRock;

inline constexpr double NO_HIT = std::numeric_limits<double>::infinity();

// Collision cylinder of a feature kind, scaled by its size; empty for others.
struct Cylinder {
  double r, h;
};
std::optional<Cylinder> featureShapeSpec(const Feature& f);
inline bool solidFeature(const Feature& f) {
  return featureShapeSpec(f).has_value();
}
// Fraction in [0, 1] of the segment a->b where it first enters the feature's
// cylinder, or +infinity when it misses.
double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz);

// A straight piece of a shell's flight, a sight line or a beam, from a to b.
// Every test below answers with the fraction in [0, 1] along it (0 at a) where the
// segment first enters a shape, or NO_HIT.
struct Seg {
  double ax, ay, az, bx, by, bz;
};

// Where a mesh stands: a vertex v lies at x + (v.x cos + v.z sin) scale,
// v.y scale + lift, z + (-v.x sin + v.z cos) scale, as the mesh is drawn.
struct Pose {
  double x = 0, z = 0, angle = 0, lift = 0, scale = 1;
};

// The mesh's hull planes, built on the first call and kept with the mesh.
const HullPlanes& meshPlanes(const Mesh& m);
// Where the segment enters the mesh's convex hull at this pose; 0 when it starts inside.
double meshHit(const Mesh& m, const Pose& at, const Seg& s);

// segDist, the horizontal distance from a point to a segment, is in base/numeric.h.

// Props that stop shots and sight lines: covers, blocks, rocks and crater rims.
bool isFigure(const Prop& o);
// A figure prop (an open cover lets everything through) or a ridge rock.
double obstacleHit(const Game& g, const Prop& o, const Seg& s);
double obstacleHit(const RidgeRock& o, const Seg& s);

// What stops a segment; index is the position in the list its kind names
// (g.sector.props, terrain.ridges, terrain.features).
enum class Blocker : uint8_t { None, Prop, Ridge, Feature, Terrain };
struct Blocking {
  Blocker kind = Blocker::None;
  std::size_t index = 0;
  double t = NO_HIT;
};
// The nearest figure, ridge rock or solid feature on the segment; on equal
// fractions the first found (props, then ridges, then features) stays.
Blocking firstObstacle(const Game& g, const Seg& s);
// firstObstacle, or the terrain when the segment meets the hills strictly first.
Blocking firstFigure(const Game& g, const Seg& s);

// The point an object looks from and is seen at: its own height when it has
// one (a turret's head, the raider, anything flying: {x, y, z}), else 1.6
// above its base, which is the tank's lift for the player and the ground
// under anything else.
Vec3 sightPoint(const Player& p);
Vec3 sightPoint(const Game& g, double x, double z);
Vec3 sightPoint(const Game& g, const Foe& f);
Vec3 sightPoint(const Game& g, const Prop& o);
// Nothing stops the line between the two sight points.
bool clearSight(const Game& g, const Vec3& a, const Vec3& b);

// One solid part of a ground target, posed where the target stands now.
struct TargetPart {
  MeshPtr mesh;
  Pose at;
};
// The parts a target beacon or a turret collides with; none for other props.
std::vector<TargetPart> targetParts(const Prop& o);
std::vector<TargetPart> targetParts(const Game& g, const Foe& f);
std::vector<TargetPart> targetParts(const Player& p);
// The decoy is the tank's own hull where it was left.
std::vector<TargetPart> targetParts(const Ghost& d);
// How far from a ground target's centre (radius r, 0 when it has none) a
// segment can reach it at all: farther segments are passed over untested.
inline constexpr double GROUND_REACH_MIN = 7;  // m
double groundReach(double r);
// Where the segment first enters one of the target's parts.
double groundHit(const Prop& o, const Seg& s);
double groundHit(const Game& g, const Foe& f, const Seg& s);
double groundHit(const Player& p, const Seg& s);
double groundHit(const Ghost& d, const Seg& s);

// A flying object as the sphere it is hit as.
struct Sphere {
  double x, y, z, r;
};
// The segment (a shot's flight over one step) passes closer than r to the centre.
bool hitAir(const Sphere& o, const Seg& s);

}  // namespace game

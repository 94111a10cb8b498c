// The world's plain records: the catalogue entry of a world, the sector's
// terrain with its features and landmarks, the backdrop, and ground objects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/mesh.h"

namespace game {

// The worlds of the campaign, planets first, then the moons and Pluto, then
// the Centauri bonus world (not part of the campaign's rotation).
enum class WorldId : uint8_t {
  Mercury,
  Venus,
  Earth,
  Mars,
  Jupiter,
  Saturn,
  Uranus,
  Neptune,
  Moon,
  Io,
  Europa,
  Ganymede,
  Callisto,
  Titan,
  Enceladus,
  Triton,
  Pluto,
  Centauri,
};

// What ground obstacles a world places: rocks, or blocks part of the time.
enum class WorldShape : uint8_t { Rock, Pyr, Cube };
const char* worldShapeName(WorldShape s);

enum class FeatureKind : uint8_t {
  Slab,
  Spire,
  SpireLow,
  Mesa,
  Platform,
  Ringspire,
  Crystal,
  Fin,
  Pod,
  Arch,
  StoneTree,
};
const char* featureKindName(FeatureKind k);

// The body a moon world's sky is dominated by.
enum class ParentBody : uint8_t { None, Earth, Jupiter, Saturn, Neptune, Charon };
const char* parentBodyName(ParentBody b);  // "" for None

struct Physics {
  double gravity;
  double drive;
  double projectile;
};

struct World {
  WorldId id = WorldId::Earth;
  std::string name;  // for display only
  std::string zone;
  int rocks = 0;
  int craters = 0;
  int ridges = 0;
  double relief = 1;
  WorldShape shape = WorldShape::Rock;
  FeatureKind feature = FeatureKind::Slab;
  int features = 0;
  Color featureColor;
  bool gas = false;
  ParentBody parent = ParentBody::None;
  Color parentColor;
  double parentRadius = 0;
  bool ice = false;
  Physics physics{1, 1, 1};
  Color tint;  // the distant tint of the view
  // Per sector; filled by levelWorld (and fixed for the Centauri world).
  int turrets = 0;
  int vehicles = 0;
  int covers = 0;
};

struct Hill {
  double x, z, r, h;
};

struct Crater {
  double x, z, r, phase;
  int n;
  bool impact = false;
};

struct RidgeRock {
  double x, z, a, sz;
  MeshPtr model;
};

struct Feature {
  double x = 0, z = 0;
  FeatureKind type = FeatureKind::Slab;
  double sz = 1, a = 0;
  Color col;
};

enum class SpecialKind : uint8_t { Volcano, Geyser, Wreck };
const char* specialKindName(SpecialKind k);

// A landmark: a volcano, a geyser or a wreck.
struct Special {
  SpecialKind type = SpecialKind::Wreck;
  double x = 0, z = 0, a = 0;
  double r = 0, sz = 1, phase = 0;
  Color col = hex(0x7eff92);
};

struct Terrain {
  std::string name;
  World world;
  std::vector<Crater> craters;
  std::vector<RidgeRock> ridges;
  std::vector<Feature> features;
  std::vector<Special> specials;
  std::vector<Hill> hills;
};

struct Star {
  double azimuth, height, brightness;
};

struct SkyBody {
  double a = 0, y = 0, r = 0, tilt = 0;
  bool rings = false;
  double distance = 0;
  Color color;
  bool moon = false;
  bool parent = false;  // this disc is the moon world's parent body
};

enum class PropType : uint8_t { Rock, Cube, Cover, Turret, Target, ImpactRim };
const char* propTypeName(PropType t);

// The phase of a cover block's cycle.
enum class CoverState : uint8_t { Shielding, Warning, Open };

// A ground object. Fields beyond the common ones are used by the kinds named.
struct Prop {
  uint32_t id = 0;
  PropType type = PropType::Rock;
  double x = 0, z = 0, r = 0, a = 0, sz = 1;
  MeshPtr model;
  double hp = 1;
  // turret
  double ta = 0, cool = 0, aim = 0, y = 0;
  // cover
  double h = 0, phase = 0, onTime = 0, offTime = 0;
  int coverKind = 0;  // 0 square, 1 hexagonal, 2 octagonal prism
  bool openNear = false;
  // target beacon: set while it is unstable
  bool armed = false;
  double beaconWarning = 0, beaconEnd = 0, beaconSpin = 0;
};

// Where a prop stands and how far it reaches: the compact copy of the sector's
// props that the collision tests scan (game/props.h keeps it in step).
struct PropBound {
  double x = 0, z = 0, r = 0, sz = 1;
};
// The props' bounds in list order, and their indices in order of x, so a
// test near a point or along a segment visits only the props in its x range.
struct PropIndex {
  uint64_t version = UINT64_MAX;  // the props' version it was built from
  std::vector<PropBound> bounds;
  std::vector<uint32_t> byX;
  double maxR = 0, maxSz = 1;  // the largest of any prop, to widen an x range by
};

// A cover block that just opened near the player: the alert tone plays panned
// toward it.
struct CoverSignal {
  uint32_t id;
  double pan;  // sin(bearing to the cover - heading): -1 left .. 1 right
};

// A text line of the HUD and the clock time until which it shows.
struct MessageLine {
  std::string text;
  double until = 0;
};

// A shooting star or a comet crossing the sky, timed on the simulation clock.
struct SkyTransient {
  double a = 0, y = 0;  // azimuth and height (fraction of the view's height)
  int dir = 1;          // drifts right (+1) or left (-1)
  double born = 0, end = 0;
};

// The sky's passing sights: the current streak and comet and when the next
// are due. Drawn from the play-time source, so they never touch a sector's
// layout.
struct SkyTransients {
  std::optional<SkyTransient> streak, comet;
  double nextStreak = 0, nextComet = 0;
};

}  // namespace game

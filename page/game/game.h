// The game record: the state every subsystem shares, as plain data. Several
// records can live side by side (tests, the layout digest's scratch sector).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/draw_list.h"
#include "base/mesh.h"
#include "base/rng.h"
#include "world/worlds.h"

namespace game {

inline constexpr int TOTAL_LEVELS = 1000;
inline constexpr double RANGE = 245;  // drawing distance
inline constexpr double RELOAD = 4.5;
inline constexpr double PLAYER_SPEED = 20;
inline constexpr double ENEMY_SPEED = 15;
inline constexpr double PLAYER_RANGE = 90;
inline constexpr double ENEMY_RANGE = 75;
inline constexpr int MAX_FOES = 2;
inline constexpr double MAX_FRAME_STEP = 0.04;
inline constexpr double DEMO_RUN_SECONDS = 55;
inline constexpr double PLAYER_RADIUS = 1.6;
inline constexpr double FIELD_WALL = 196;
inline constexpr double FIELD_PLACEMENT = 190;
inline constexpr double NEVER = -1e9;  // a time "far in the past"

enum class Mode { Demo, Intro, Play, Warp };
const char* modeName(Mode m);

struct Player {
  double x = 0, z = 0, a = 0, speed = 0;
  double lift = 0, liftV = 0;
  bool airborne = false;
  double groundRise = 0, jumpBase = 0;
  int lastJumpHill = -1;  // index into terrain.hills, -1 for none
  double hp = 100, cool = 0, mcool = 0;
  int ammo = 5;
  bool laserReady = false;
  double laserHeat = 0, laserCool = 0;
  double laserInstalledAt = NEVER;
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
  double x, z;
  std::string type;
  double sz, a;
  std::string col;
};

struct Special {
  std::string type;  // "volcano", "geyser" or "wreck"
  double x = 0, z = 0, a = 0;
  double r = 0, sz = 1, phase = 0;
  std::string col;
};

enum class PropType { Rock, Cube, Cover, Turret, Target, ImpactRim };
const char* propTypeName(PropType t);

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
  int coverKind = 0;
  bool openNear = false;
};

struct Foe {
  uint32_t id = 0;
  int cls = 0;  // index into the vehicle class table
  double x = 0, z = 0, a = 0;
  double hp = 1, r = 1, cool = 0, aim = 0, spawned = 0;
  Model parts;
  int aiSide = 0;  // 0 until its first step
  bool reversing = false;
  double reverseUntil = 0;
  bool hasRoute = false;
  double routeAngle = 0, routeUntil = 0;
  double stuck = 0, gait = 0, nextCharge = 0;
};

struct Shot {
  uint32_t id = 0;
  double x = 0, y = 0, z = 0;
  double dx = 0, dy = 0, dz = 1;
  bool owner = false, rocket = false;
  double ttl = 0;
};

struct Effect {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = 0, vz = 0;
  MeshPtr model;
  double rx = 0, ry = 0, rz = 0, ttl = 0;
  bool beaconRed = false, shellShard = false, shieldSpark = false;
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
  std::string color;
  bool moon = false;
  bool parent = false;  // this disc is the moon world's parent body
};

struct MessageLine {
  std::string text;
  double until = 0;
};

struct ReplayCam {
  double x, y, z, a, pitch;
};

struct Game {
  // Modes and the run.
  Mode mode = Mode::Demo;
  bool paused = false, dead = false, victory = false;
  double intermission = 0, flash = 0, clock = 0, last = 0;
  uint64_t frames = 0;  // animation frames drawn since start-up
  double impactShake = 0;
  std::set<std::string> keys;
  std::array<double, 2> sticks{0, 0};
  std::array<double, 2> trackPhase{0, 0};
  double driveLoad = 0;
  int level = 0;
  double score = 0;
  int runStart = 0;
  bool scoreSaved = false;
  bool premium = false;  // the Centauri bonus sector
  double premiumDue = 0;

  // Randomness.
  uint32_t campaignSeed = 0;
  std::optional<Mulberry32> generationRng;
  PlayRng playRng;

  // The sector.
  Player p;
  std::vector<Foe> foes;
  std::vector<Prop> props;
  std::vector<Shot> shots;
  std::vector<Effect> fx;
  Terrain terrain;
  bool hasTerrain = false;
  std::vector<Star> stars;
  std::array<std::vector<double>, 3> ridges;
  std::vector<SkyBody> planets;
  uint32_t nextId = 1;

  // Vehicles in reserve.
  int sectorTotal = 0, reserve = 0;
  double nextReinforcement = 0, reinforcementUntil = 0;

  // Message lines the HUD shows.
  MessageLine ufoLine, meteorLine;

  // Hazard timers drawn with the sector.
  double meteorDue = 0, ufoDue = 0, landerDue = 0;
  double coverSignalAt = 0;

  // Weapons and view.
  std::string weapon = "cannon";
  bool zoom = false;
  double zoomValue = 1;
  std::optional<ReplayCam> replayCam;

  // The page.
  double W = 800, H = 420, scale = 1;
  DrawList combat;  // the combat canvas's list for this frame
  // The open line batch of `combat`: consecutive line3 segments of one colour and
  // width share one path until the style changes (render/camera.h).
  struct LinePen {
    bool open = false;
    std::string colour;
    double width = 0;
    std::size_t mark = 0;  // combat.words().size() right after the batch's last segment
    float lastX = 0, lastY = 0;
  } pen;
};

// A ground object of this kind at (x, z) with radius r, given the next stable id.
Prop newProp(Game& g, PropType type, double x, double z, double r);

}  // namespace game

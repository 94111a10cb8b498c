// Hazards of the field: guided missiles from turrets and the raider, the
// meteor, the UFO, the lander with its raider, and unstable beacons. Lives
// with the sector.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "base/mesh.h"
#include "game/combat_types.h"

namespace game {

// Where a decoyed missile flies: a copy of the decoy's place, kept after the
// decoy is gone, and its id to tell whether it still stands.
struct DecoyPoint {
  uint32_t id = 0;
  double x = 0, z = 0, lift = 0;
};

struct Missile {
  uint32_t id = 0;
  uint32_t launcher = 0;  // the id of the turret prop or the raider that fired it
  Attacker source;        // a copy, for the destruction sequence
  double x = 0, y = 0, z = 0;
  double dx = 0, dy = 0, dz = 1;  // unit direction
  double r = 1.05;                // m: a rocket passing this close intercepts it
  double ttl = 25, spd = 7;
  std::optional<DecoyPoint> decoy = std::nullopt;  // the decoy it chases, when one
};

// One meteor at a time drifts down near the player.
struct Meteor {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = -1.55, vz = 0;  // m/s
  double r = 2.4;                     // m: hit radius
  double a = 0;                       // spin angle, rad
  MeshPtr model;
};

// Where and when the last meteor struck, for the shock rings.
struct MeteorShock {
  double x = 0, z = 0, born = 0;
};

// A saucer crossing the sector: a prize for a rocket.
struct Ufo {
  double x = 0, y = 0, z = 0;
  double vx = 0, vz = 0;
  double r = 4.2;
  double spin = 0;
  double ttl = 32;  // s left in the sector
};

inline constexpr double LANDER_FOOTPRINT = .7;  // share of its radius it stands on

enum class LanderState : uint8_t { Descending, Landed, Ascending };

// The large saucer that sets the raider down.
struct Lander {
  double x = 0, y = 22, z = 0;
  double groundY = 4.2;  // centre height when landed, over the ground beneath
  double a = 0;          // heading of its legs and the raider's exit
  double spin = 0;
  double r = 6.4;
  LanderState state = LanderState::Descending;
  double ttl = 42;
  bool dropDone = false;
  double timer = 0;  // clock time of the next step while landed
  double nextLandingBeep = 0;
};

inline constexpr double RAIDER_HEIGHT = 1.35;  // m of its centre over the ground

// The walking robot the lander sets down.
struct Raider {
  uint32_t id = 0;                // names it as the launcher of its missiles
  double x = 0, y = 1.35, z = 0;  // y: centre height over the ground, for hits and sight
  double a = 0;
  double aim = 0;  // s of aiming, capped
  double hp = 2, r = 1.2;
  double cool = 0, speed = 4.8, ttl = 55;
  double gait = 0, walkBlend = 0;
};

// A ring of a beacon's blast, growing until end.
struct BeaconBurst {
  double x = 0, z = 0, start = 0, end = 0;
};

// The unstable-beacon schedule of a sector.
struct BeaconHazards {
  uint32_t active = 0;  // prop id of the unstable beacon, 0 for none
  double next = std::numeric_limits<double>::infinity();
  std::vector<BeaconBurst> bursts;
};

// A portal near the player: the ordinary one leads to the next sector, the
// rare one to the Centauri sector.
struct Portal {
  double x = 0, z = 0;
  double r = 4.5, y = 4.8;  // ring radius and the height of its centre
  double a = 0;             // bearing from the player at opening
  double spin = 0;          // ring rotation, rad
  bool rare = false;
  double born = 0;  // clock time it opened
  double ttl = 24, maxTTL = 24;
  double nextPing = 0;  // clock time of the next tone
};

// The supply carrier on its straight run over the drop point.
struct SupportCraft {
  double x = 0, z = 0, y = 18;
  double a = 0, dx = 0, dz = 1;  // heading and its unit vector
  double distance = 0;           // m flown since it started
  double dropX = 0, dropZ = 0;
  bool dropped = false;
};

// The package the carrier drops: falls on its parachute, then waits.
struct SupplyPackage {
  double x = 0, z = 0, y = 17;
  double r = 1.6;
  double ttl = 50;
};

// A starfighter of the Centauri sector.
struct Ship {
  uint32_t id = 0;
  double x = 0, y = 17, z = 0;
  double r = 3, hp = 4, a = 0;
  double cool = 5;   // s to the next shot
  double aim = 0;    // s it has been aiming, capped
  double phase = 0;  // sway phase
  double side = 1;   // circling direction
};

}  // namespace game

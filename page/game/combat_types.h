// Combat's plain records: the player's tank, enemy vehicles, shots in flight and
// the effects they leave.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/mesh.h"

namespace game {

inline constexpr double NEVER = -1e9;  // a time "far in the past"

enum class Weapon : uint8_t { Cannon, Rocket, Laser };

// The enemy vehicle classes, in the order of their table.
enum class VehicleKind : uint8_t {
  HoverScout,
  HoverAttack,
  Classic,
  Fast,
  Normal,
  Heavy,
  Hunter,
  Siege,
  Interceptor,
  Phantom,
  Mammoth,
  Lynx,
  Badger,
  Scorpion,
  Hammer,
  Walker,
  Strider,
};

// The model family a class is built and drawn as.
enum class VehicleShape : uint8_t {
  Hover,
  Classic,
  Scout,
  Normal,
  Heavy,
  Hunter,
  Siege,
  Interceptor,
  Phantom,
  Mammoth,
  Lynx,
  Badger,
  Scorpion,
  Hammer,
  Walker,
};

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

struct Foe {
  uint32_t id = 0;
  VehicleKind cls = VehicleKind::Normal;
  double x = 0, z = 0, a = 0;
  double hp = 1, r = 1, cool = 0, aim = 0, spawned = 0;
  Model parts;
  int aiSide = 0;  // 0 until its first step
  bool reversing = false;
  double reverseUntil = 0;
  bool hasRoute = false;
  double routeAngle = 0, routeUntil = 0;
  double stuck = 0, gait = 0;
  std::optional<double> nextCharge;  // clock time it may drop a charge; unset: 9 s after spawned
};

// Who fired a shot or caused a hit, kept as a copy: the vehicle may be gone
// by the time anyone asks.
enum class AttackerKind : uint8_t { None, Vehicle, Turret, Raider, Meteor, Ship, Beacon };
struct Attacker {
  AttackerKind kind = AttackerKind::None;
  uint32_t id = 0;
  VehicleKind cls = VehicleKind::Normal;
  double x = 0, z = 0, a = 0;
};

// What hit the player, as the destruction sequence names it.
enum class HitCause : uint8_t {
  HostileFire,
  CannonFire,
  AirborneFire,
  GuidedMissile,
  MeteorImpact,
  BeaconExplosion,
  TimedCharge,
};

// A target by identity (turrets and beacons among the props, enemy vehicles,
// the player, missiles, and the one-of-a-kind hazards, whose id is 0), so a
// list may change without leaving it dangling.
struct TargetRef {
  enum class Kind : uint8_t {
    None,
    Prop,
    Foe,
    Player,
    Ghost,
    Missile,
    Meteor,
    Ufo,
    Lander,
    Raider,
    Ship
  };
  Kind kind = Kind::None;
  uint32_t id = 0;
  bool operator==(const TargetRef&) const = default;
};
inline TargetRef propTarget(uint32_t id) {
  return {TargetRef::Kind::Prop, id};
}
inline TargetRef foeTarget(uint32_t id) {
  return {TargetRef::Kind::Foe, id};
}
inline TargetRef playerTarget() {
  return {TargetRef::Kind::Player, 0};
}
inline TargetRef missileTarget(uint32_t id) {
  return {TargetRef::Kind::Missile, id};
}
inline TargetRef shipTarget(uint32_t id) {
  return {TargetRef::Kind::Ship, id};
}
inline TargetRef hazardTarget(TargetRef::Kind kind) {
  return {kind, 0};
}

// Which ground targets the player can see, asked many times a step: good for
// the rest of the step it was filled in while the tank's heading stands still.
// Play's own: a step never finds what drawing asked since, so a frame drawn or
// not plays the same.
struct VisibilityCache {
  uint64_t step = UINT64_MAX;
  double clock = NEVER, heading = 0;
  std::vector<std::pair<TargetRef, bool>> seen;
};

struct Shot {
  uint32_t id = 0;
  double x = 0, y = 0, z = 0;
  // Player shells carry a unit vector; an enemy shell its unit heading in
  // (dx, dz) and a slope in dy. The velocity is (dx, dy, dz) * spd either way.
  double dx = 0, dy = 0, dz = 1;
  double spd = 0;  // m/s, the world's projectile factor included
  bool owner = false, rocket = false;
  bool air = false;  // flies straight, and a hit counts as airborne fire
  double ttl = 0;
  double damage = 9;  // armour a hit on the player takes
  Attacker source;    // None for the player's own
  TargetRef target;   // a rocket's locked target
};

// What an effect record is: a plain spark or debris, a red beacon shard, a
// shell's shard, or a spark off a cover's shield.
enum class EffectKind : uint8_t { Spark, BeaconShard, ShellShard, ShieldSpark };
inline constexpr double SHIELD_SPARK_LIFE = .18;  // s

struct Effect {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = 0, vz = 0;
  MeshPtr model;  // tumbling debris when set, else a streak
  double rx = 0, ry = 0, rz = 0, ttl = 0;
  double wx = 0, wy = 0, wz = 0;  // spin rates of a model
  double radius = 0;              // height at which a model rests on the ground
  EffectKind kind = EffectKind::Spark;
};

}  // namespace game

// The sight: where the player's weapons aim on the screen. Lives for one sector.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/combat_types.h"

namespace game {

struct PointerSpot {
  double x = 0, y = 0;  // pointer position over the canvas, CSS pixels
};

// The lock marker as drawn, following its target smoothly.
struct LockMarker {
  TargetRef o;
  double x = 0, y = 0, r = 0;
};

struct Sight {
  bool mouseAim = false;           // steered by hand since the first qualifying pointer move
  double mouseX = 0, mouseY = 0;   // wanted position in band units, -1 .. 1
  double aimX = 0, aimY = 0;       // smoothed position in band units
  double lastAimMove = -INFINITY;  // page time (ms) of the last pointer move
  std::optional<PointerSpot> lastPointer;
  std::optional<double> autoSightY;       // smoothed automatic row for the rocket
  std::optional<double> cannonMissSince;  // clock time the cannon's lock first found nothing
  std::optional<LockMarker> lockMarker;
  double lastMarkerTime = 0;  // page time (ms) of the marker's last move
};

// What the selected weapon is locked on. Cleared whenever its target leaves.
struct Lock {
  TargetRef target;
  double progress = 0;  // 0 .. 1, 1 locked
  double next = 0;      // clock time of the next lock beep
};

// The enemies aiming at the player, for the warning.
struct Threat {
  std::vector<TargetRef> list;
  double next = 0;  // clock time of the next warning beep
  bool active = false;
};

// The rocket pods: which fires next, and the notice under the sight.
struct RocketPods {
  int side = 1;  // +1 right pod, -1 left
  double launchAt = -INFINITY;
  std::string notice;
  double noticeUntil = 0;
};

inline constexpr double PLASMA_RADIUS = 36;  // m from the pulse's origin
inline constexpr double PLASMA_TIME = 1.35;  // s of the pulse's display
inline constexpr int MAX_CHARGES = 6;

// The pulse's lightning: from its origin to every object it took.
struct PlasmaEffect {
  Vec3 origin;
  std::vector<Vec3> targets;
  double start = 0;  // clock time
};

// A hologram of the tank left where it stood; the enemy side takes it for the
// player until it collapses. It never moves.
struct Ghost {
  uint32_t id = 0;
  double x = 0, z = 0, a = 0;
  double lift = 0;  // ground height where it stands
  double r = 2.3;
  bool laserReady = false;  // drawn and hit as the tank was fitted when it was left
  double end = 0;           // clock time it collapses; for the fading copy, vanishes
};

// A charge an enemy vehicle left behind it, counting down to its blast.
struct TimedCharge {
  uint32_t id = 0;
  Attacker source;  // a copy: the vehicle may be gone by the blast
  double x = 0, z = 0, a = 0;
  double end = 0;  // clock time of the blast
};

// The ring of a charge's blast, growing until end.
struct ChargeBurst {
  double x = 0, z = 0, start = 0, end = 0;
};

// The player's one-shot devices of a sector, and the charges dropped on it.
struct Devices {
  bool plasmaUsed = false;
  std::optional<PlasmaEffect> plasma;
  bool ghostUsed = false;
  std::optional<Ghost> ghost;
  std::optional<Ghost> ghostFade;  // a collapsed decoy fading out
  std::vector<TimedCharge> charges;
  std::vector<ChargeBurst> chargeBursts;
};

// Where the last laser shot ended, shown while ttl lasts.
struct LaserBeam {
  double x = 0, y = 0, z = 0;
  double ttl = 0;
};

}  // namespace game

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

// Where the last laser shot ended, shown while ttl lasts.
struct LaserBeam {
  double x = 0, y = 0, z = 0;
  double ttl = 0;
};

}  // namespace game

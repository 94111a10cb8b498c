// The sight: the screen point the player's weapons aim at, steered by the mouse
// (or a finger for the rocket) inside an aiming band, and what it means for the
// shell: an aim heading off the hull and a launch pitch. Also the smoothing of
// the optical zoom and the aim assist that slows turning across a target.
#pragma once

#include "game/render_types.h"
#include "game/weapon_types.h"

namespace game {

struct Game;

inline constexpr double AIM_ZONE = .54;      // band width for cannon and laser, of min(W, H)
inline constexpr double AIM_VERTICAL = .12;  // band height for cannon and laser, of min(W, H)
inline constexpr double AIM_TAU = .115;      // s: the sight's smoothing
inline constexpr double ZOOM_TAU = .22;      // s: the zoom's smoothing
inline constexpr double ZERO_RANGE = 45;     // m: where the sighted point and the shell path meet
inline constexpr double AIM_IDLE_MS = 3000;  // a resting mouse lets the sight glide home

// The aiming band: half sizes in pixels and its centre row.
double aimHalf(const Game& g);
double aimHalfY(const Game& g);
double aimCenterY(const Game& g);
ScreenPoint clampSight(const Game& g, double x, double y);

// The sight of an unaimed shell, the sight under the hand, and the one in force.
ScreenPoint defaultSight(const Game& g);
ScreenPoint manualSightPosition(const Game& g);
ScreenPoint sightPosition(const Game& g);

// The sight is steered by hand in a mission.
bool manualAimOn(const Game& g);
// The heading and the launch pitch of an aimed shell.
double aimYaw(const Game& g);
double aimPitch(const Game& g);

// Each step, first: the idle re-centre, the sight's and the zoom's smoothing.
void updateSight(Game& g, double dt);

// A qualifying pointer move over the canvas at (x, y) CSS pixels of the canvas
// at page time nowMs: the first one takes over the sight where it stands.
// snap makes the sight jump there at once (a finger on the rocket).
void aimPointer(Game& g, double x, double y, double nowMs, bool snap);
// The weapon changed: the band changes, so the hand's position is taken again.
void sightWeaponChanged(Game& g, double nowMs);

// The lock marker for o at raw screen (x, y) and radius r, following its last
// place smoothly on the page clock; a new object takes the marker at once.
LockMarker smoothMarker(Game& g, TargetRef o, double x, double y, double r, double nowMs);

// Factors (0, 1] by which a turn slows with a target near the hull's heading:
// turning with the tracks or sticks, and with the arrow keys.
double aimSensitivity(Game& g);
double arrowAimSensitivity(Game& g);

}  // namespace game

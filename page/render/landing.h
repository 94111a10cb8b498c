// The landing sequence's picture: the tank air-dropped in a container under a
// parachute, cut between an external and an onboard camera, then the countdown
// over the live view fading in. Also its timeline, which the shell follows
// for the sounds, the voices and the hand-over to play.
#pragma once

#include <string>

#include "base/draw_list.h"

namespace game {

struct Game;

// Seconds from the start of the landing.
inline constexpr double LAND_TOUCH = 4.75;       // touchdown
inline constexpr double LAND_REVEAL_END = 6.15;  // end of the external release shot
inline constexpr double LAND_COUNT = 6.35;       // the countdown starts
inline constexpr double LAND_TOTAL = 11.15;      // play begins
inline constexpr double ONBOARD_FROM = 2.1;      // the first cut to the onboard camera

// The landing's sound stage at this age: canopy, descent, touchdown, release.
int landingSoundStage(double age);
// The countdown's phase: -1 before it, then 0, 1, 2 for "3", "2", "1" and 3
// for the mission title.
int countdownPhase(double age);
bool externalCamera(double age);

// Where the container hangs and how far it has opened.
struct DropPose {
  double progress = 0;  // of the descent, 0 .. 1
  double alt = 0;       // m above the ground
  double swayX = 0, swayZ = 0;
  double release = 0;  // the walls' opening, 0 .. 1
};
// On low gravity the container stays high for longer and drops late.
DropPose dropPose(double age, double gravity);

// The roof over the container's centre: resting on the walls' tops until the
// bolts release, then flying off sideways and up, turning as it goes.
struct RoofPose {
  double x = 0, y = 0, z = 0;  // m from the container floor's centre
  double turn = 0;             // rad about the vertical axis
};
RoofPose roofPose(double release);

// The caption lines: the camera's label and the drop's status.
std::string cameraLabel(double age);
std::string dropStatus(double age, double release);

// The left caption box (CSS pixels; its height follows the font): narrowed to
// end short of the fullscreen button, and below the status panel once the live
// view fades in under it.
struct CaptionBox {
  double x, y, w;
};
CaptionBox leftCaptionBox(const Game& g, double age, double W, double H);

// Draws the landing at this age into d, a canvas of W × H CSS pixels whose
// backing store is `scale` times larger; "c" is the combat canvas it fades to.
void drawLanding(Game& g, DrawList& d, double age, double W, double H, double scale);

}  // namespace game

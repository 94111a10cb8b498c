// The scripted sequences around the fighting: the landing that opens every
// sector of a mission and the warp through a portal. Both run on the page
// clock while the simulation stands still, and are drawn on the "intro" canvas
// over the combat view.
#pragma once

#include "game/frontend_types.h"

namespace game {

struct Game;

// Starts the landing of the current sector.
void startLevelIntro(Game& g);
// The landing canvas's size on the page (CSS pixels). A frame reads it before
// writing to the page, as it reads the logo's layout.
struct IntroBox {
  double width = 0, height = 0;
};
IntroBox measureIntro();
// One frame of the landing at page time t (ms) on a canvas of the given size:
// its sounds and voices once each, the picture, and at its end the hand-over
// to play.
void introFrame(Game& g, double t, const IntroBox& box, bool draw = true);
// The landing is over: play begins (nothing outside a landing).
void endLanding(Game& g);

// A warp from the current sector: to the next level, or for the rare portal
// to the Centauri sector at the same level, with armour, rockets and score.
WarpFlight warpFlightTo(const Game& g, WorldId dest, bool rare);
// Starts the warp (the tank stops, the whoosh and the destination's call
// play) and draws its first frame at page time t (ms).
void startWarp(Game& g, const WarpFlight& flight, double t);
// The player drove into the open portal: the warp to where it leads begins.
// False outside play or when the portal leads nowhere.
bool enterPortal(Game& g);
// The warp ends at once without its pictures: the destination is built and
// its landing begins. For play without a page.
void finishWarp(Game& g);
// One frame of the warp: the destination built behind the tunnel, then the
// landing there.
void warpFrame(Game& g, double t, bool draw = true);

}  // namespace game

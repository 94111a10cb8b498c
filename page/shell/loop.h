// The game's spine: start-up, the per-frame loop, one simulation step, the
// start of a run, the menu and a mission.
#pragma once

#include <cstdint>

namespace game {

struct Game;

// Seeds the play-time source, draws the campaign seed and enters the demo.
void startUp(Game& g, uint64_t playSeed);
// The page's size observer: a recorded entry point, then resize.
void pageResized(Game& g);
// Measures the combat canvas, the density, the sticks and the instrument slots.
void resize(Game& g);
// The combat canvas's backing store for its measured size, the density and the
// detail level in force; nothing else of the layout is measured again.
void sizeCombatBacking(Game& g);
// Step length of a frame: the gap since the last one, capped; 0 when not a number.
double frameStep(double t, double last);
// One animation frame at page time t (ms): the page's inputs, advance, drawing.
void frame(Game& g, double t);
// Draws the combat view and hands it to its canvas.
void submitCombatView(Game& g);
// The simulation's share of a frame by mode: the demo pilot and its restarts in
// the demo, one step in play unless paused, dead or behind the score dialog.
void advance(Game& g, double dt);
void update(Game& g, double dt);
void reset(Game& g, double start);
// Enters the menu and its attract mode ("demo" on a random sector): records a
// mission left early without the score dialog, offers the last mission's start
// level, restarts the logo's fly-in. Refused during a warp.
void showMenu(Game& g);
// Starts a mission at this 0-based sector for the confirmed commander (a new
// campaign seed first when asked): the menu goes and the landing begins. Refused
// while the callsign gate is open or without a valid callsign.
bool launchMission(Game& g, int start, bool newCampaign = false);
int randomSector(Game& g);

}  // namespace game

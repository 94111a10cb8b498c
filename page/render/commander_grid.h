// The callsign gate's animated backdrop: a floor grid streaming towards the
// viewer, four turning wire cubes and a scan bar.
#pragma once

namespace game {

struct Game;

// Draws the backdrop for page time t (ms); nothing while the gate is closed.
void drawCommander(Game& g, double t);

}  // namespace game

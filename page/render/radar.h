// The heading-up radar drawn into its console slot: sweep, contacts by kind
// and the player's own marker.
#pragma once

namespace game {

struct Game;

struct RadarLayout {
  double radius = 0;  // px, 0 when the slot has no room
  double cx = 0, cy = 0;
};
RadarLayout radarLayout(const Game& g);

void drawRadar(Game& g);

}  // namespace game

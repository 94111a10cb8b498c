// What is painted over the scene: the cockpit's lower frame, the hit flash and
// the banner of a pause, a cleared sector or the mission's end.
#pragma once

namespace game {

struct Game;

void drawCockpitFrame(Game& g);
void drawHitFlash(Game& g);
void drawBanner(Game& g);

}  // namespace game

// The portals, the supply carrier with its package and the starfighters on
// the combat view; their HUD lines, the special notice and the repair glow.
#pragma once

namespace game {

struct Game;

void drawPortal(Game& g);
void drawSupport(Game& g);
void drawShips(Game& g);
// The laser beam from the two emitters to where it ended, while it lives.
void drawLaserBeam(Game& g);
// The laser module's panel at the top right while it is installed.
void drawLaserPowerUp(Game& g);
// The top of the portal's count-down bar: low in the view, but at least 24 px
// above the console's action panel.
double portalBarRow(const Game& g);
// The portal's count-down bar with its caption, placed before the cockpit's
// other lines so that they keep clear of it.
void drawPortalBar(Game& g);
// The portal's and the package's (or carrier's) lines, the notice, the glow.
void drawSpecialHud(Game& g);

}  // namespace game

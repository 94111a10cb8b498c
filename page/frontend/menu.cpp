/*
 * Puts the page into its menu state through the DOM mirror and hands a chosen mission on as a
 * request.
 */
#include "frontend/menu.h"

#include "frontend/commander_gate.h"
#include "frontend/controls.h"
#include "game/game.h"

namespace game {

void showMenuCard(Game& g) {
  clearFireInput(g);
  g.page.mode = Mode::Demo;
  DomMirror& dom = g.page.dom;
  // Whichever class was set before, only menuMode of these three remains.
  setClass(dom, "game", "introMode", false);
  setClass(dom, "game", "warpMode", false);
  setClass(dom, "game", "menuMode", true);
  setHidden(dom, "intro", true);
  setHidden(dom, "menu", false);
  setHidden(dom, "results", true);
}

void startMission(Game& g, int start, bool newCampaign) {
  openCommander(g, MissionRequest{start, newCampaign});
}

}  // namespace game

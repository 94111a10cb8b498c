#include "frontend/commander_gate.h"

#include "base/host.h"
#include "frontend/controls.h"
#include "game/game.h"

namespace game {

namespace {
bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}
}  // namespace

bool validCall(std::string_view v) {
  if (v.size() < CALLSIGN_MIN || v.size() > CALLSIGN_MAX) return false;
  for (char c : v)
    if (!isCapital(c)) return false;
  return true;
}

std::string filterCallsign(std::string_view typed) {
  std::string kept;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (isCapital(c)) kept.push_back(c);
    if (kept.size() == CALLSIGN_MAX) break;
  }
  return kept;
}

void openCommander(Game& g, std::optional<MissionRequest> mission) {
  g.page.ranking.requestedMission = mission;
  clearFireInput(g);
  DomMirror& dom = g.page.dom;
  setHidden(dom, "results", true);
  g.page.gate.open = true;
  setHidden(dom, "commanderGate", false);
  // The menu behind the dialog takes no focus and no clicks while it shows.
  setInert(dom, "menu", true);
  g.page.gate.field = g.page.ranking.callsign;
  setValue(dom, "callsign", g.page.gate.field);
  syncCommanderButtons(g);
  if (!dom.detached) host::selectText("callsign");
}

void editCallsign(Game& g, std::string_view typed) {
  g.page.gate.field = filterCallsign(typed);
  // Written back only when something was dropped, so the caret stays put while
  // the player types plain capitals.
  if (g.page.gate.field != typed) setValue(g.page.dom, "callsign", g.page.gate.field);
  syncCommanderButtons(g);
}

void syncCommanderButtons(Game& g) {
  const bool ready = validCall(g.page.gate.field);
  setDisabled(g.page.dom, "commanderLocal", !ready);
  setDisabled(g.page.dom, "commanderConfirm", !ready);
}

void closeCommander(Game& g) {
  g.page.gate.open = false;
  setHidden(g.page.dom, "commanderGate", true);
  setInert(g.page.dom, "menu", false);
  clearFireInput(g);
}

}  // namespace game

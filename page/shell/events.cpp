#include "shell/events.h"

#include "game/game.h"
#include "shell/campaign.h"

namespace game {

bool handleEvent(Game& g, const PageEvent& e) {
  if (e.type == "input" && e.target == "levelInput") {
    refreshChoice(g);
    return false;  // the field keeps its own editing
  }
  if (e.type == "change" && e.target == "levelInput") {
    commitLevelField(g);
    return false;
  }
  if (e.type == "click" && e.target == "randomLevel") {
    randomLevel(g);
    return true;
  }
  if (e.type == "click" && e.target == "newSeed") {
    freshSeed(g);
    return true;
  }
  return false;
}

}  // namespace game

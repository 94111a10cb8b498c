#include "shell/events.h"

#include "game/game.h"
#include "shell/campaign.h"

namespace game {

bool handleEvent(Game& g, const PageEvent& e) {
  if (e.type == "input" && e.target == "levelInput") {
    editLevelField(g, e.value);
    return false;  // the field keeps its own editing
  }
  if (e.type == "change" && e.target == "levelInput") {
    g.page.levelField = e.value;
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

#include "frontend/controls.h"

#include "base/host.h"
#include "game/game.h"

namespace game {

void clearFireInput(Game& g) {
  g.keys.clear();
  g.sticks = {0, 0};
  // The buttons that hold a key while pressed.
  for (const char* id : {"laser", "rocket", "fire"}) host::setClass(id, "active", false);
}

}  // namespace game

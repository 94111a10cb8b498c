#include "frontend/controls.h"

#include "game/game.h"

namespace game {

void clearFireInput(Game& g) {
  g.input = Input{};
  // The buttons that hold a key while pressed.
  for (const char* id : {"laser", "rocket", "fire"}) setClass(g.page.dom, id, "active", false);
}

}  // namespace game

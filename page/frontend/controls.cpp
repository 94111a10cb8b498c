#include "frontend/controls.h"

#include "base/host.h"
#include "game/game.h"

namespace game {

void clearFireInput(Game& g) {
  g.input = Input{};
  // The buttons that hold a key while pressed.
  for (const char* id : {"laser", "rocket", "fire"}) setClass(g.page.dom, id, "active", false);
}

bool heldKeyFor(std::string_view name, HeldKey* key) {
  static constexpr struct {
    std::string_view name;
    HeldKey key;
  } table[] = {
      {"q", HeldKey::Q},
      {"o", HeldKey::O},
      {"w", HeldKey::W},
      {"a", HeldKey::A},
      {"s", HeldKey::S},
      {"l", HeldKey::L},
      {"arrowup", HeldKey::ArrowUp},
      {"arrowdown", HeldKey::ArrowDown},
      {"arrowleft", HeldKey::ArrowLeft},
      {"arrowright", HeldKey::ArrowRight},
      {" ", HeldKey::Space},
      {"m", HeldKey::M},
      {"x", HeldKey::X},
      {"cannonFire", HeldKey::CannonFire},
      {"rocketFire", HeldKey::RocketFire},
      {"laserFire", HeldKey::LaserFire},
  };
  for (const auto& entry : table)
    if (entry.name == name) {
      *key = entry.key;
      return true;
    }
  return false;
}

}  // namespace game

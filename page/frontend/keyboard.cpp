#include "frontend/keyboard.h"

#include "audio/engine.h"
#include "combat/destruction.h"
#include "frontend/fullscreen.h"
#include "frontend/quit_dialog.h"
#include "game/game.h"

namespace game {

namespace {
struct NamedKey {
  std::string_view name;
  HeldKey key;
};
constexpr NamedKey HELD_KEYS[] = {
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
};

bool isRepeat(const PageEvent& e) {
  return (e.flags & EVENT_REPEAT) != 0;
}

// The weapon a fire key stands for, if it is one.
std::optional<Weapon> firedBy(HeldKey k) {
  switch (k) {
    case HeldKey::Space:
      return Weapon::Cannon;
    case HeldKey::M:
      return Weapon::Rocket;
    case HeldKey::X:
      return Weapon::Laser;
    default:
      return std::nullopt;
  }
}

// Commands that act once per press, even while paused; the devices behind C
// and G refuse by themselves outside live play.
bool isCommandKey(std::string_view key) {
  return key == "b" || key == "z" || key == "c" || key == "g";
}

void runCommand(Game& g, std::string_view key) {
  if (key == "b") cycleWeapon(g);
  if (key == "z") toggleZoom(g);
  if (key == "c") pressPlasma(g);
  if (key == "g") pressGhost(g);
}

// The game's keys in a mission. Nothing here runs outside play or while typing.
Response gameKey(Game& g, const PageEvent& e) {
  Response r;
  const bool typing = (e.flags & EVENT_EDITABLE_TARGET) != 0;
  if (g.page.mode != Mode::Play || typing || g.page.scoreDialogOpen) return r;
  // The sound switch, once per press; the browser keeps its default for V.
  if (e.key == "v") {
    if (!isRepeat(e)) toggleMute(g);
    return r;
  }
  // While the tank is being destroyed only the sound switch acts.
  if (g.run.dead) return r;
  if (isCommandKey(e.key)) {
    if (!isRepeat(e)) runCommand(g, e.key);
    r.handled = true;
    return r;
  }
  if (const auto held = heldKeyFor(e.key)) {
    r.handled = true;
    if (!canFire(g)) return r;  // nothing is recorded while paused
    const auto weapon = firedBy(*held);
    if (weapon && !g.input.keys.has(*held) && !isRepeat(e)) pressFire(g, *weapon);
    g.input.keys.press(*held);
    showControls(g);
    return r;
  }
  if (e.key == "p" && !isRepeat(e)) {
    pause(g);
    r.handled = true;
  }
  return r;
}

Response fullscreenKey(Game& g, const PageEvent& e) {
  Response r;
  if (e.key != "f" || isRepeat(e) || (e.flags & EVENT_EDITABLE_TARGET)) return r;
  toggleFullscreen(g);
  r.handled = true;
  return r;
}
}  // namespace

std::optional<HeldKey> heldKeyFor(std::string_view key) {
  for (const NamedKey& k : HELD_KEYS)
    if (k.name == key) return k.key;
  return std::nullopt;
}

Response keyDown(Game& g, const PageEvent& e) {
  // While the tank is being destroyed only the sound switch acts.
  if (g.page.mode == Mode::Play && destructionRunning(g) && e.key != "v") return {};
  // The quit dialog's guard sees every key first and keeps the rest from acting.
  if (const auto guarded = quitKeyGuard(g, e)) return *guarded;
  const Response game = gameKey(g, e);
  if (game.handled) return game;
  return fullscreenKey(g, e);
}

void keyUp(Game& g, const PageEvent& e) {
  if (const auto held = heldKeyFor(e.key)) g.input.keys.release(*held);
  showControls(g);
}

}  // namespace game

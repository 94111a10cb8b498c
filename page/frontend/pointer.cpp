#include "frontend/pointer.h"

#include "base/host.h"
#include "game/game.h"
#include "weapons/sight.h"

namespace game {

namespace {
constexpr int LEFT_BUTTON = 0, RIGHT_BUTTON = 2;

bool isRelease(const PageEvent& e) {
  return e.type == "pointerup" || e.type == "pointercancel" || e.type == "lostpointercapture";
}

// Holds a fire control: its first shot now, the rest from the step while held.
void holdFire(Game& g, Weapon w) {
  const HeldKey key = fireKeyFor(w);
  if (!g.input.keys.has(key)) pressFire(g, w);
  g.input.keys.press(key);
}

// The mouse steers the sight; so does a finger while the rocket is selected,
// and the sight jumps under it. Pens and fingers on other weapons leave it.
void aimWithPointer(Game& g, const PageEvent& e) {
  if (!canFire(g)) return;
  const PointerType type = pointerType(e.flags);
  const bool finger = type == PointerType::Touch && g.sector.weapon == Weapon::Rocket;
  if (type != PointerType::Mouse && !finger) return;
  aimPointer(g, e.x, e.y, tapeClock(g), finger);
  if (type == PointerType::Mouse) setStyle(g.page.dom, "c", "cursor", "none");
}

Response sceneDown(Game& g, const PageEvent& e) {
  Response r;
  if (!canFire(g)) return r;
  aimWithPointer(g, e);
  const PointerType type = pointerType(e.flags);
  if (type == PointerType::Touch) {
    // A finger aims the rocket; the rocket button launches it. Other weapons
    // fire from their buttons only.
    r.handled = g.sector.weapon == Weapon::Rocket;
    return r;
  }
  const int button = pointerButton(e.flags);
  if (type != PointerType::Mouse || (button != LEFT_BUTTON && button != RIGHT_BUTTON)) return r;
  const Weapon w = button == LEFT_BUTTON ? Weapon::Cannon : Weapon::Rocket;
  g.input.keys.release(fireKeyFor(w == Weapon::Cannon ? Weapon::Rocket : Weapon::Cannon));
  holdFire(g, w);
  r.handled = true;
  return r;
}
}  // namespace

Response fireButtonPointer(Game& g, Weapon w, const PageEvent& e) {
  Response r;
  if (e.type == "pointerdown") {
    r.handled = true;  // never the browser's own press handling
    if (!canFire(g)) return r;
    holdFire(g, w);
  } else if (isRelease(e)) {
    g.input.keys.release(fireKeyFor(w));
  } else {
    return r;
  }
  showControls(g);
  return r;
}

Response scenePointer(Game& g, const PageEvent& e) {
  Response r;
  if (e.type == "pointerdown") {
    r = sceneDown(g, e);
  } else if (e.type == "pointermove") {
    aimWithPointer(g, e);
    return r;  // the console's look does not change with the mouse
  } else if (e.type == "pointerleave") {
    setStyle(g.page.dom, "c", "cursor", "");
    g.input.keys.release(HeldKey::CannonFire);
    g.input.keys.release(HeldKey::RocketFire);
  } else if (e.type == "wheel") {
    r.handled = canFire(g);
    zoomByWheel(g, e.x, static_cast<int>(e.y));
  }
  showControls(g);
  return r;
}

void releaseMouseFire(Game& g, const PageEvent& e) {
  if (pointerType(e.flags) != PointerType::Mouse) return;
  const int button = pointerButton(e.flags);
  const bool cancel = e.type == "pointercancel";
  if (cancel || button == LEFT_BUTTON) g.input.keys.release(HeldKey::CannonFire);
  if (cancel || button == RIGHT_BUTTON) g.input.keys.release(HeldKey::RocketFire);
  showControls(g);
}

}  // namespace game

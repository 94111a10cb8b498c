/*
 * Turns fire, weapon, zoom and pause commands into changes of the game's input and sector state,
 * then writes that state to the console's elements. The press functions ask canFire first, while
 * the setters keep their own narrower conditions, so weapon and zoom can still change during a
 * pause. syncWeapon, showPauseState and showControls only copy state to the page, so code that
 * changes the state must call the matching one afterwards.
 */
#include "frontend/controls.h"

#include <cmath>
#include <string>

#include "base/host.h"
#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "hazards/laser.h"
#include "hazards/sky.h"
#include "weapons/cannon.h"
#include "weapons/devices.h"
#include "weapons/rockets.h"
#include "weapons/sight.h"

namespace game {

namespace {
constexpr double ZOOM_MIN = 1, ZOOM_MAX = 3, ZOOM_STEP = 2.5;
// A little above 1, so a tiny remainder left by the wheel still counts as unzoomed.
constexpr double ZOOM_ON_ABOVE = 1.01;
constexpr double WHEEL_ZOOM_RATE = 0.002;  // per pixel of wheel travel
constexpr double WHEEL_LINE_PIXELS = 16;
constexpr double KNOB_TRAVEL = 0.28;  // of the stick's height at full deflection

// The console buttons that hold a fire control while pressed.
struct FireButton {
  const char* id;
  HeldKey key;
};
constexpr FireButton FIRE_BUTTONS[] = {
    {"laser", HeldKey::LaserFire}, {"rocket", HeldKey::RocketFire}, {"fire", HeldKey::CannonFire}};

bool aliveInPlay(const Game& g) {
  return g.page.mode == Mode::Play && !g.run.dead;
}

const char* weaponLabel(Weapon w) {
  switch (w) {
    case Weapon::Laser:
      return "LASER [B]";
    case Weapon::Rocket:
      return "ROCKET [B]";
    case Weapon::Cannon:
      break;
  }
  return "CANNON [B]";
}

void setZoomTarget(Game& g, double target) {
  // The clamp comes first because zoomOn and the button text are both derived from the stored
  // target.
  g.sector.zoomTarget = clamp(target, ZOOM_MIN, ZOOM_MAX);
  g.sector.zoomOn = g.sector.zoomTarget > ZOOM_ON_ABOVE;
  syncWeapon(g);
}
}  // namespace

bool canFire(const Game& g) {
  return !g.page.console.quit.open && aliveInPlay(g) && !g.run.paused && !g.page.scoreDialogOpen;
}

HeldKey fireKeyFor(Weapon w) {
  switch (w) {
    case Weapon::Rocket:
      return HeldKey::RocketFire;
    case Weapon::Laser:
      return HeldKey::LaserFire;
    case Weapon::Cannon:
      break;
  }
  return HeldKey::CannonFire;
}

void pressFire(Game& g, Weapon w) {
  if (!canFire(g)) return;
  // The laser answers only once it is installed; the other two select themselves.
  if (w == Weapon::Laser && !g.sector.p.laserReady) return;
  // Selecting comes before firing, so a change of weapon drops the old lock before the shot is
  // handled.
  setWeapon(g, w);
  if (w == Weapon::Laser) fireLaser(g);
  if (w == Weapon::Cannon) fireCannon(g);
  if (w == Weapon::Rocket) launchRocket(g);
}

void pressPlasma(Game& g) {
  if (canFire(g)) firePlasma(g, finishSkyTarget);
}

void pressGhost(Game& g) {
  if (canFire(g)) deployGhost(g);
}

void clearSticks(Game& g) {
  g.input.sticks = {0, 0};
  g.input.stickOwners = {};
  showControls(g);
}

void clearFireInput(Game& g) {
  // Keys are emptied before clearSticks, whose showControls call then draws the fire buttons as
  // released too.
  g.input.keys.clear();
  setStyle(g.page.dom, "c", "cursor", "");
  clearSticks(g);
}

void setWeapon(Game& g, Weapon w) {
  if (w == Weapon::Laser && !g.sector.p.laserReady) return;
  // Applies only in play; in other modes the dead flag does not block a selection.
  if (g.page.mode == Mode::Play && g.run.dead) return;
  const bool changed = g.sector.weapon != w;
  g.sector.weapon = w;
  // Choosing the weapon already selected keeps its lock, so repeated presses of a fire control do
  // not restart it.
  if (changed) {
    g.sector.lock = Lock{};
    sightWeaponChanged(g, tapeClock(g));
  }
  syncWeapon(g);
}

void cycleWeapon(Game& g) {
  switch (g.sector.weapon) {
    case Weapon::Cannon:
      return setWeapon(g, Weapon::Rocket);
    case Weapon::Rocket:
      return setWeapon(g, g.sector.p.laserReady ? Weapon::Laser : Weapon::Cannon);
    case Weapon::Laser:
      return setWeapon(g, Weapon::Cannon);
  }
}

void syncWeapon(Game& g) {
  DomMirror& dom = g.page.dom;
  const Weapon w = g.sector.weapon;
  setText(dom, "weaponMode", weaponLabel(w));
  setAria(dom, "weaponMode", "aria-pressed", w == Weapon::Rocket ? "true" : "false");
  // The selector wears the tint of the weapon it selects.
  setClass(dom, "weaponMode", "cannonKey", w == Weapon::Cannon);
  setClass(dom, "weaponMode", "rocketKey", w == Weapon::Rocket);
  setClass(dom, "weaponMode", "laserKey", w == Weapon::Laser);
  setHidden(dom, "laser", !g.sector.p.laserReady);
  setDisabled(dom, "zoomMode", false);
  const bool on = g.sector.zoomTarget > ZOOM_ON_ABOVE;
  setText(dom, "zoomMode", on ? "×" + toFixed(g.sector.zoomTarget, 1) + " [Z]" : "ZOOM [Z]");
  setAria(dom, "zoomMode", "aria-pressed", g.sector.zoomOn ? "true" : "false");
}

void toggleZoom(Game& g) {
  if (!aliveInPlay(g)) return;
  // Any wheel zoom above the threshold goes back to 1x first: 1.8x becomes 1x, and the next press
  // gives 2.5x.
  setZoomTarget(g, g.sector.zoomTarget > ZOOM_ON_ABOVE ? ZOOM_MIN : ZOOM_STEP);
}

void zoomByWheel(Game& g, double deltaY, int deltaMode) {
  if (!canFire(g) || !std::isfinite(deltaY)) return;
  const double scale = deltaMode == 1 ? WHEEL_LINE_PIXELS : deltaMode == 2 ? g.page.H : 1;
  // The exponential makes equal travel an equal ratio, so opposite turns cancel unless a limit was
  // hit. A deltaY of -100 pixels multiplies the zoom by exp(0.2), about 1.22; 3 lines count as 48
  // pixels.
  setZoomTarget(g, g.sector.zoomTarget * math::exp(-WHEEL_ZOOM_RATE * deltaY * scale));
}

void showPauseState(Game& g) {
  setText(g.page.dom, "pause", g.run.paused ? "▶ [P]" : "II [P]");
}

void pause(Game& g) {
  if (!aliveInPlay(g)) return;
  g.run.paused = !g.run.paused;
  // Runs on pausing and on resuming alike, so a control has to be pressed again after either.
  clearFireInput(g);
  showPauseState(g);
}

void pauseForLostFocus(Game& g) {
  // Comes before the checks so that held controls are let go even in the menu or during an
  // existing pause.
  clearFireInput(g);
  // The quit dialog keeps its own record of the pause it will restore.
  if (!aliveInPlay(g) || g.run.paused || g.page.console.quit.open) return;
  // Set rather than toggled: a second loss of focus must not resume the mission.
  g.run.paused = true;
  showPauseState(g);
}

void measureSticks(Game& g) {
  for (int track = 0; track < 2; ++track) {
    double width = 0, height = 0;
    tapeElementSize(g, STICKS[track].stick, &width, &height);
    g.page.console.stickHeight[track] = height;
  }
}

void showControls(Game& g) {
  DomMirror& dom = g.page.dom;
  for (int track = 0; track < 2; ++track) {
    const double value = g.input.sticks[track];
    // The height measured when the stick was last grabbed or the layout changed.
    const double travel = -value * g.page.console.stickHeight[track] * KNOB_TRAVEL + 0;
    setStyle(dom, STICKS[track].knob, "transform", "translateY(" + numberText(travel) + "px)");
    // The value is published as a whole percentage, so 0.5 becomes 50.
    setAria(dom, STICKS[track].stick, "aria-valuenow", numberText(roundHalfUp(value * 100) + 0));
  }
  for (const FireButton& b : FIRE_BUTTONS) setClass(dom, b.id, "active", g.input.keys.has(b.key));
}

}  // namespace game

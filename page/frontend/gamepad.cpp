/*
 * Turns successive gamepad readings into track values and single press or release actions.
 * applyPad compares the new reading with the stored one, stores the new one, then runs pause,
 * weapon, zoom, fire and sticks in that order. Fire goes through the same held keys as the other
 * controls, so a release or a pause ends it in the same way.
 */
#include "frontend/gamepad.h"

#include <cmath>

#include "base/numeric.h"
#include "frontend/controls.h"
#include "game/game.h"

namespace game {

namespace {
constexpr int LEFT_Y = 1, RIGHT_Y = 3;

double axisTrack(const PadState& s, int axis) {
  if (!s.connected) return 0;
  const double up = -static_cast<double>(s.axes[axis]);  // the pad reports down as +
  // The rest is not rescaled: 0.14 reads as 0, but 0.15 passes as 0.15.
  if (!std::isfinite(up) || std::fabs(up) < PAD_DEAD_ZONE) return 0;
  return clamp(up, -1, 1);
}

bool down(const PadState& s, PadButton b) {
  return s.connected && s.buttons[static_cast<int>(b)] >= PAD_TRIGGER_DOWN;
}

bool pressed(const PadState& before, const PadState& now, PadButton b) {
  return down(now, b) && !down(before, b);
}

bool released(const PadState& before, const PadState& now, PadButton b) {
  return !down(now, b) && down(before, b);
}

void holdPadFire(Game& g, Weapon w, bool wentDown, bool wentUp) {
  const HeldKey key = fireKeyFor(w);
  // Released before the canFire check, so letting go during a pause still counts. A trigger
  // pressed during a pause is not recorded and must be pressed again afterwards.
  if (wentUp) g.input.keys.release(key);
  if (!wentDown || !canFire(g)) return;
  // If another control already holds this key, the trigger adds no extra first shot.
  if (!g.input.keys.has(key)) pressFire(g, w);
  g.input.keys.press(key);
}
}  // namespace

PadActions padActions(const PadState& before, const PadState& now) {
  PadActions a;
  a.tracks = {axisTrack(now, LEFT_Y), axisTrack(now, RIGHT_Y)};
  a.cannonDown = pressed(before, now, PadButton::RightTrigger);
  a.cannonUp = released(before, now, PadButton::RightTrigger);
  a.rocketDown = pressed(before, now, PadButton::LeftTrigger);
  a.rocketUp = released(before, now, PadButton::LeftTrigger);
  a.cycleWeapon = pressed(before, now, PadButton::LeftShoulder);
  a.toggleZoom = pressed(before, now, PadButton::RightShoulder);
  a.pause = pressed(before, now, PadButton::Start);
  return a;
}

void applyPad(Game& g, const PadState& now) {
  PadState& before = g.page.console.pad;
  if (!now.connected && !before.connected) return;  // no pad: the sticks belong to touch
  // Must be worked out before the next line, because before refers to the stored reading that is
  // overwritten there.
  const PadActions a = padActions(before, now);
  before = now;
  // Pause goes first, so a trigger pulled in the same reading that pauses the game does not fire.
  if (a.pause) pause(g);
  if (a.cycleWeapon) cycleWeapon(g);
  if (a.toggleZoom) toggleZoom(g);
  holdPadFire(g, Weapon::Cannon, a.cannonDown, a.cannonUp);
  holdPadFire(g, Weapon::Rocket, a.rocketDown, a.rocketUp);
  // The pad moves a track's stick only while no finger holds it, and only
  // when driving is allowed (a pause has just let go of everything).
  if (canFire(g)) {
    for (int track = 0; track < 2; ++track)
      if (!g.input.stickOwners[track]) g.input.sticks[track] = a.tracks[track];
  }
  showControls(g);
}

}  // namespace game

// The game's input state and the console: held keys and sticks, the weapon and
// zoom selection, pause, and what the console's buttons show.
#pragma once

#include "game/combat_types.h"
#include "game/input_types.h"

namespace game {

struct Game;

// What a handler asks of the layers above the console, which alone may build
// sectors and switch the page between the menu and a mission.
enum class Request : uint8_t { None, LeaveMission };

struct Response {
  bool handled = false;  // the page should not do its own default for the event
  Request request = Request::None;
};

// True only in play, alive, not paused, with no dialog open: when held
// controls may be recorded and weapons fired.
bool canFire(const Game& g);

// The held key a fire control stands for when pressed on the console or the mouse.
HeldKey fireKeyFor(Weapon w);

// The first shot of a fire control. Does nothing unless canFire.
void pressFire(Game& g, Weapon w);

// The device keys and buttons: the plasma pulse and the ghost decoy, each
// once a sector, only while canFire.
void pressPlasma(Game& g);
void pressGhost(Game& g);

// Releases every held key, stick and fire button, so nothing stays held across
// a pause, a lost focus or a dialog.
void clearFireInput(Game& g);
// Both sticks back to rest with no owner.
void clearSticks(Game& g);

void setWeapon(Game& g, Weapon w);
// Cannon, rocket, the laser when installed, and round again.
void cycleWeapon(Game& g);
// Writes the weapon and zoom buttons from the current selection.
void syncWeapon(Game& g);

// The zoom key: 1x and 2.5x in turn, in play while alive.
void toggleZoom(Game& g);
// The wheel: deltaY in pixels, lines or pages (deltaMode 0, 1, 2), smoothly within 1x .. 3x.
void zoomByWheel(Game& g, double deltaY, int deltaMode);

// The pause switch, in play while alive.
void pause(Game& g);
// A mission pauses by itself when the window loses focus or the page is
// hidden; held controls are released whatever the mode.
void pauseForLostFocus(Game& g);
// Writes the pause button's text from the pause state.
void showPauseState(Game& g);

// The two track sticks' elements, left then right.
struct StickElements {
  const char* stick;
  const char* knob;
};
inline constexpr StickElements STICKS[2] = {{"leftStick", "leftKnob"}, {"rightStick", "rightKnob"}};

// Measures the sticks' heights, which set the knobs' travel; on a layout change.
void measureSticks(Game& g);

// Writes the sticks' knobs and values and the fire buttons' pressed look from
// the input state; cheap when nothing changed, so every frame calls it.
void showControls(Game& g);

}  // namespace game

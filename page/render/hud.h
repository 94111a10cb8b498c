// The cockpit instruments over the combat view: the sight's band, reticle and
// optics; the status panel, the centred message lines and the weapon buttons'
// texts; the radar and the target scanner in their console slots.
#pragma once

#include <string_view>

#include "base/color.h"
#include "base/draw_list.h"
#include "game/render_types.h"

namespace game {

struct Game;

// The aiming band while the sight is steered by hand (cannon and laser).
void drawAimBand(Game& g);
// The reticle of the current weapon at the sight.
void drawReticle(Game& g);
// The lock's marker, progress and status, the threat warning, the rocket's
// notices and the flight-time readout; in a mission while alive and running.
void drawLock(Game& g);
// The optics label and, except with the rocket, the band's frame while zoomed.
void drawOptics(Game& g);

// Score, sector, targets, reserve, armour and the world's factors.
void drawLeftStatus(Game& g);
// The box the status panel takes on the view this frame.
SlotRect statusPanelBox(const Game& g);
// The message lines centred over the view.
void drawMessages(Game& g);
// One centred line, fitted to the width that row allows.
void centerHud(Game& g, std::string_view text, double y, double size, Color color);
// Starts a frame's cockpit lines: none placed yet, and the page's boxes over the
// view (the fullscreen button, the console in a mission) taken.
void startHudText(Game& g);
// The box a line of text takes on the view (a monospace estimate), at most
// maxWidth wide as the canvas compresses it.
TextBox textBox(std::string_view text, double x, double y, double size, TextAlign align,
                double maxWidth);
// The row at which a cockpit line keeps clear of the lines placed before it this
// frame: y itself while that is free, else the first free row below it (above
// when below would leave the view). The line then counts as placed.
double clearRow(Game& g, std::string_view text, double x, double y, double size, TextAlign align,
                double maxWidth);
// One cockpit line at its clear row.
void hudText(Game& g, std::string_view text, double x, double y, double size, TextAlign align,
             Color color);
// The row of a centred message on a narrow screen.
double mobileHudY(const Game& g, int row);
bool narrowScreen(const Game& g);

// The two tracks in the lower corners as seen from the turret, moving with
// their own phases; in a mission without magnification only.
void drawPlayerTracks(Game& g);

// The cannon's and the rocket's status on their console buttons.
void showWeaponStatus(Game& g);
// The ghost and plasma buttons: what is left of each device, disabled once
// used or outside live play.
void showDeviceStatus(Game& g);

}  // namespace game

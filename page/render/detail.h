// The combat view's detail: which level is in force, how the delivered frame
// rate moves it, and what each level asks of the canvas.
#pragma once

#include <string>

#include "game/render_types.h"

namespace game {

// A window below this many frames a second is slow.
inline constexpr double DETAIL_WANTED_RATE = 55;
// Two level changes are never closer than this.
inline constexpr double DETAIL_CHANGE_GAP_MS = 5000;

// One animation frame at time stamp t (ms). While the setting is automatic and
// the page visible and focused, steps one level down after a few slow windows
// in a row, and one up after a longer run of windows with headroom; a step up
// that soon proves too slow makes the next one wait twice as long. lowest is
// the lowest level that changes anything on this screen. True when the level
// changed.
bool noteDetailFrame(Detail& d, double t, DetailLevel lowest);

// The page's visibility or the window's focus changed; judging starts afresh.
void setDetailActivity(Detail& d, bool visible, bool focused);

// The player's choice; a fixed level is in force at once, automatic keeps the
// level it finds and judges afresh. True when the level changed.
bool setDetailSetting(Detail& d, DetailSetting setting);

// The menu's toggle: automatic, then each level from the full look down, then
// automatic again.
DetailSetting nextDetailSetting(DetailSetting s);

// The lowest level worth going to on a screen of this pixel density: fewer
// backing pixels only help where there are more than one per CSS pixel.
DetailLevel lowestDetail(double density);

// The backing store's pixels per CSS pixel at this level: the density, or half
// of it (never below 1) at the lowest level.
double detailBackingScale(DetailLevel level, double density);

// The widest stroke the canvas replay may draw, in device pixels; 0 for no cap.
double detailStrokeCap(DetailLevel level);

// Words for the menu's toggle ("DETAIL: AUTO") and the pause screen
// ("DETAIL: HAIRLINE • AUTO").
std::string detailButtonText(DetailSetting s);
std::string detailPauseLine(const Detail& d);

}  // namespace game

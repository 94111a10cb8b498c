/*
 * Draws the flat layers over the combat view: the cockpit outline, the flash on a hit, and the
 * banner for a pause, the end of a run or a cleared planet. Each goes into g.frame.combat or the
 * screen fill, and returns early when its state is not set, except the outline, which is
 * unconditional.
 */
#include "render/overlays.h"

#include <cmath>
#include <string>

#include "base/color.h"
#include "game/game.h"
#include "render/detail.h"
#include "render/screen.h"
#include "render/text.h"
#include "weapons/sight.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr Color DEFAULT_TEXT_INK = hex(0x91ffa1);

// Texts under the sight follow it across the view.
double sightColumn(const Game& g) {
  return sightPosition(g).x;
}

// The order of the tests is the priority: victory outranks dead, which outranks paused. The last
// title needs no test because drawBanner lets only an intermission get that far.
std::string bannerTitle(const Game& g) {
  if (g.run.victory) return "CAMPAIGN COMPLETE";
  if (g.run.dead) return "MISSION END";
  if (g.run.paused) return "PAUSED";
  return "PLANET CLEARED";
}

std::string bannerLine(const Game& g) {
  if (g.run.dead) return "MENU / R — return to menu";
  if (g.run.paused) return "P / II — resume";
  // Must come before the lookup of level + 1: with 10 levels, level 9 stops here and level 8 names
  // level 9.
  if (g.run.level >= TOTAL_LEVELS - 1) return "End of campaign...";
  return "Next planet: " + levelWorld(g, g.run.level + 1).name;
}

}  // namespace

void drawCockpitFrame(Game& g) {
  const double w = g.page.W, h = g.page.H;
  screenPolyline(g.frame.combat,
                 {{w / 2 - 75, h}, {w / 2 - 31, h - 35}, {w / 2 + 31, h - 35}, {w / 2 + 75, h}},
                 hex(0x29813d));
}

void drawHitFlash(Game& g) {
  if (!(g.run.flash > 0)) return;
  // Opacity follows the flash value, so .5 tints the screen at .3.
  fillScreen(g, rgba(130, 255, 130, .6 * g.run.flash));
  text(g.frame.combat, "HIT", sightColumn(g), .72 * g.page.H, 15, TextAlign::Center,
       DEFAULT_TEXT_INK);
}

void drawBanner(Game& g) {
  if (!(g.run.paused || g.run.dead || g.sector.intermission != 0)) return;
  DrawList& d = g.frame.combat;
  const double cx = sightColumn(g);
  d.fillStyle(hexAlpha(0x010804, 0xcc));
  d.fillRect(0, .36 * g.page.H, g.page.W, .28 * g.page.H);
  // The title shrinks on pages narrower than 375: a width of 300 gives size 20.
  text(d, bannerTitle(g), cx, .49 * g.page.H, std::fmin(25, g.page.W / 15), TextAlign::Center,
       DEFAULT_TEXT_INK);
  text(d, bannerLine(g), cx, .55 * g.page.H, 11, TextAlign::Center, DEFAULT_TEXT_INK);
  // A pause is the moment to see which detail the page settled on.
  if (g.run.paused && !g.run.dead)
    text(d, detailPauseLine(g.page.detail), cx, .60 * g.page.H, 10, TextAlign::Center,
         DEFAULT_TEXT_INK);
}

}  // namespace game

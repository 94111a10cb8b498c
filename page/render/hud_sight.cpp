/*
 * Draws the aiming aids: the hand-steered band, the current weapon's reticle and the zoom display.
 * drawAimBand and drawOptics share strokeBand, dashed in the first and solid with ticks in the
 * second, and it uses whatever stroke style the caller has set. The reticle shapes just add path
 * segments around the origin; drawReticle first moves the origin to the sight and sets the ink,
 * then strokes the path once.
 */
#include <cmath>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/text.h"
#include "weapons/sight.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double OPTICS_SHOWN_ABOVE = 1.02;
constexpr Color OPTICS_INK = hex(0xb6ffca);
constexpr Color LOCKED_INK = hex(0xff6868);

bool cannonOrLaser(const Game& g) {
  return g.sector.weapon != Weapon::Rocket;
}

void strokeBand(Game& g) {
  const double half = aimHalf(g), halfY = aimHalfY(g), centre = aimCenterY(g);
  g.frame.combat.strokeRect(g.page.W / 2 - half, centre - halfY, 2 * half, 2 * halfY);
}

// Brackets whose tips close in as the lock builds.
void cannonReticle(DrawList& d, double progress) {
  // With no progress the upper tips stand at x 12, y -16; at full lock they have moved 7 both ways
  // to x 5, y -9. The lower ones mirror them.
  const double bend = 7 * clamp(progress, 0, 1);
  for (const double s : {-1.0, 1.0}) {
    d.moveTo(36 * s, -16);
    d.lineTo(20 * s, -16);
    d.lineTo((12 - bend) * s, -16 + bend);
    d.moveTo(36 * s, 16);
    d.lineTo(20 * s, 16);
    d.lineTo((12 - bend) * s, 16 - bend);
    d.moveTo(36 * s, -16);
    d.lineTo(36 * s, 16);
  }
  d.moveTo(-3, 0);
  d.lineTo(3, 0);
  d.moveTo(0, -3);
  d.lineTo(0, 3);
}

void rocketReticle(DrawList& d) {
  d.moveTo(24, 0);
  d.arc(0, 0, 24, 0, TAU);
  for (const double s : {-1.0, 1.0}) {
    d.moveTo(15 * s, 8);
    d.lineTo(8 * s, 8);
    d.lineTo(8 * s, 2);
    d.moveTo(25 * s, 0);
    d.lineTo(32 * s, 0);
  }
  d.moveTo(0, 9);
  d.lineTo(0, -5);
  d.moveTo(-3, -1);
  d.lineTo(0, -5);
  d.lineTo(3, -1);
}

void laserReticle(DrawList& d) {
  for (int i = 0; i < 4; ++i) {
    const double a = PI / 4 + i * PI / 2;
    d.moveTo(11 * math::cos(a), 11 * math::sin(a));
    d.lineTo(26 * math::cos(a), 26 * math::sin(a));
  }
  // Lifts the pen to the circle's start, as a canvas arc would otherwise be joined to the last
  // diagonal by a line.
  d.moveTo(7, 0);
  d.arc(0, 0, 7, 0, TAU);
}

std::string opticsLabel(const Game& g) {
  return "OPTICS ×" + toFixed(opticalZoom(g), 2) + " [WHEEL / Z]";
}
}  // namespace

void drawAimBand(Game& g) {
  if (!manualAimOn(g) || !cannonOrLaser(g)) return;
  DrawList& d = g.frame.combat;
  // Saved and restored so the dash pattern does not carry over into later strokes.
  d.save();
  d.lineDash({5, 7});
  d.strokeStyle(rgba(100, 190, 130, .26));
  d.lineWidth(1);
  strokeBand(g);
  d.restore();
}

void drawReticle(Game& g) {
  if (g.page.mode != Mode::Play) return;
  DrawList& d = g.frame.combat;
  const ScreenPoint at = sightPosition(g);
  const Lock& lock = g.sector.lock;
  // Progress counts only with a target, so a value left in the lock does not close the brackets.
  const double progress = lock.target.kind == TargetRef::Kind::None ? 0 : lock.progress;
  const bool complete = progress >= 1;
  d.save();
  d.translate(at.x, at.y);
  d.strokeStyle(complete                           ? LOCKED_INK
                : g.sector.weapon == Weapon::Laser ? hex(0xd9a1ff)
                                                   : hex(0x8dffa0));
  d.lineWidth(complete ? 1.9 : 1.4);
  d.beginPath();
  switch (g.sector.weapon) {
    case Weapon::Cannon:
      cannonReticle(d, progress);
      break;
    case Weapon::Rocket:
      rocketReticle(d);
      break;
    case Weapon::Laser:
      laserReticle(d);
      break;
  }
  d.stroke();
  d.restore();
}

void drawOptics(Game& g) {
  if (!(opticalZoom(g) > OPTICS_SHOWN_ABOVE)) return;
  DrawList& d = g.frame.combat;
  // The band is not drawn for the rocket, so the label takes a fixed row instead of one below the
  // band.
  if (!cannonOrLaser(g)) {
    text(d, opticsLabel(g), g.page.W / 2, 64, 11, TextAlign::Center, OPTICS_INK);
    return;
  }
  const double half = aimHalf(g), halfY = aimHalfY(g), centre = aimCenterY(g);
  const double left = g.page.W / 2 - half, right = g.page.W / 2 + half;
  d.strokeStyle(hex(0x8cddaa));
  d.lineWidth(1);
  strokeBand(g);
  d.beginPath();
  // Seven ticks a side at quarters of the half-height, none on the corners: with halfY = 80 they
  // are 20 px apart and end 60 px above and below the centre.
  for (int i = -3; i <= 3; ++i) {
    const double y = centre + i * halfY / 4;
    d.moveTo(left, y);
    d.lineTo(left + 7, y);
    d.moveTo(right, y);
    d.lineTo(right - 7, y);
  }
  d.stroke();
  text(d, opticsLabel(g), g.page.W / 2, centre + halfY + 15, 11, TextAlign::Center, OPTICS_INK);
}

}  // namespace game

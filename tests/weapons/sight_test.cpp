/*
 * Checks where the sight may go, where it rests and how the pointer steers it, on a 1000 x 800
 * canvas that the pixel values depend on. aimPointer takes a pointer position in pixels with its
 * time, and updateSight eases aimX and aimY towards it. Both are fractions of the aiming band,
 * from -1 to 1 with 0 at its centre. sightPosition turns them back into pixels, aimYaw and
 * aimPitch into the angles of the shot. Tests that set aimX or aimY directly skip the easing.
 */
#include "weapons/sight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../combat/combat_fixtures.h"
#include "weapons/cannon.h"
#include "world/view.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

// A mission on flat ground seen on a 1000 x 800 canvas.
Game mission(WorldId world = WorldId::Earth) {
  Game g = openField(world);
  g.page.mode = Mode::Play;
  g.page.W = 1000;
  g.page.H = 800;
  return g;
}

TEST(AimingBand, CannonBandAroundTheZeroedRowAndTheWholeScreenForTheRocket) {
  Game g = mission();
  // The half width is 216 pixels, so the band runs from 284 to 716 around the middle column at
  // 500.
  EXPECT_DOUBLE_EQ(g.page.W / 2 - aimHalf(g), 284);
  EXPECT_DOUBLE_EQ(g.page.W / 2 + aimHalf(g), 716);
  // The band is centred on row 401.7 and reaches 48 pixels either way.
  EXPECT_NEAR(aimCenterY(g) - aimHalfY(g), 353.7, .1);
  EXPECT_NEAR(aimCenterY(g) + aimHalfY(g), 449.7, .1);
  // Far outside on both axes, so the point lands on the band's lower left corner.
  const ScreenPoint far = clampSight(g, -50, 2000);
  EXPECT_DOUBLE_EQ(far.x, 284);
  EXPECT_NEAR(far.y, 449.7, .1);

  g.sector.weapon = Weapon::Rocket;
  EXPECT_DOUBLE_EQ(aimHalf(g), 500);
  EXPECT_DOUBLE_EQ(aimHalfY(g), 400);
  EXPECT_DOUBLE_EQ(aimCenterY(g), 400);
}

TEST(DefaultSight, SitsWhereAnUnaimedShellPassesAtTheZeroingRange) {
  Game earth = mission();
  const ScreenPoint at = defaultSight(earth);
  EXPECT_DOUBLE_EQ(at.x, 500);
  EXPECT_NEAR(at.y, 401.7, .1);
  // Heavier worlds drop the shell more, so the sight sits lower.
  Game jupiter = mission(WorldId::Jupiter);
  Game moon = mission(WorldId::Moon);
  EXPECT_GT(defaultSight(jupiter).y, at.y);
  EXPECT_LT(defaultSight(moon).y, at.y);
  // It is the projection of the shell path itself.
  const Vec3 c = viewOf(earth)(cannonPathPoint(earth, ZERO_RANGE, false));
  EXPECT_NEAR(project(earth, c).y, at.y, 1e-9);
}

TEST(ManualAim, TheFirstMoveStartsWhereTheSightStoodAndTheEdgeTurnsTheAim) {
  Game g = mission();
  const ScreenPoint before = sightPosition(g);
  aimPointer(g, 900, 100, 0, false);
  EXPECT_TRUE(manualAimOn(g));
  const ScreenPoint now = sightPosition(g);
  EXPECT_NEAR(now.x, before.x, 1e-9);
  EXPECT_NEAR(now.y, before.y, 1e-9);
  // Long enough for the easing to settle. The pointer's 900 lies beyond the band's edge at 716, so
  // aimX stops at 1.
  for (int i = 0; i < 120; ++i) updateSight(g, STEP);
  EXPECT_NEAR(g.sector.sight.aimX, 1, 1e-3);
  EXPECT_NEAR(sightPosition(g).x, 716, .5);
  EXPECT_NEAR(aimYaw(g), .270, .001);
  // Outside a mission the hand has no say.
  g.page.mode = Mode::Demo;
  // aimX is still near 1 here, yet the yaw is the tank's own heading.
  EXPECT_DOUBLE_EQ(aimYaw(g), g.sector.p.a);
}

TEST(ManualAim, SmoothingCoversTwoThirdsOfTheWayInOneTimeConstant) {
  Game g = mission();
  aimPointer(g, 500, 401.7, 0, false);
  // The first move only took over at the centre; this one sets the goal at 716, the band's right
  // edge, where aimX is 1.
  aimPointer(g, 716, 401.7, 1, false);
  updateSight(g, AIM_TAU);
  // One time constant covers 1 - 1/e of the way, about .632; the zoom below goes from 1 towards 3
  // and so reaches about 2.264.
  EXPECT_NEAR(g.sector.sight.aimX, 1 - std::exp(-1), 1e-9);
  g.sector.zoomTarget = 3;
  updateSight(g, ZOOM_TAU);
  EXPECT_NEAR(g.sector.zoomValue, 1 + 2 * (1 - std::exp(-1)), 1e-9);
}

TEST(ManualAim, ARestingMouseBringsTheCannonSightHomeButNotTheRockets) {
  for (const Weapon w : {Weapon::Cannon, Weapon::Rocket}) {
    Game g = mission();
    g.sector.weapon = w;
    g.page.last = 1000;
    aimPointer(g, 900, 700, 1000, false);
    // One millisecond short of three seconds after the pointer's move at 1000, so the aim still
    // holds; at 4000 the limit is reached and counts.
    g.page.last = 3999;
    updateSight(g, STEP);
    EXPECT_GT(g.sector.sight.mouseX, 0);
    g.page.last = 4000;
    updateSight(g, STEP);
    if (w == Weapon::Cannon) {
      // Exactly 0 after a single update: the pointer's goal is dropped outright, not eased away.
      EXPECT_EQ(g.sector.sight.mouseX, 0);
      EXPECT_EQ(g.sector.sight.mouseY, 0);
    } else {
      EXPECT_GT(g.sector.sight.mouseX, 0);
    }
  }
}

TEST(AimPitch, ACentredSightFliesTheUnaimedPathAndARaisedOneClimbs) {
  for (const WorldId world : {WorldId::Earth, WorldId::Jupiter, WorldId::Moon}) {
    Game g = mission(world);
    const ScreenPoint home = defaultSight(g);
    aimPointer(g, home.x, home.y, 0, false);
    EXPECT_NEAR(aimPitch(g), 0, 1e-9);
    g.sector.sight.aimY = -1;  // the top of the band
    EXPECT_GT(aimPitch(g), 0);
    // The aimed shell passes the sighted height at the zeroing range.
    const Vec3 at = cannonPathPoint(g, ZERO_RANGE);
    // Similar triangles: the sight's pixels above the horizon row, times the range over the focal
    // length, give its height above the eye. A sight on the horizon row gives EYE_HEIGHT itself.
    const double sighted =
        EYE_HEIGHT + (g.page.H * HORIZON_ROW - sightPosition(g).y) * ZERO_RANGE / focal(g);
    EXPECT_NEAR(at.y, sighted, .02);
  }
}

TEST(WeaponChange, TakesThePointerAgainForTheNewBand) {
  Game g = mission();
  aimPointer(g, 900, 600, 0, false);
  // The weapon must change before the call, which measures the pointer against the new weapon's
  // band.
  g.sector.weapon = Weapon::Rocket;
  sightWeaponChanged(g, 10);
  EXPECT_DOUBLE_EQ(g.sector.sight.aimX, .8);  // (900 - 500) / 500, at once
  EXPECT_DOUBLE_EQ(g.sector.sight.aimY, .5);  // (600 - 400) / 400
  Game idle = mission();
  // No pointer was ever given here, so there is nothing to take again and the sight must return to
  // the centre.
  idle.sector.sight.aimX = .4;
  sightWeaponChanged(idle, 10);
  EXPECT_EQ(idle.sector.sight.aimX, 0);
}

TEST(AimAssist, ATargetDeadAheadSlowsArrowsToThirtyAndTracksToSixtyTwoPercent) {
  Game g = mission();
  EXPECT_DOUBLE_EQ(arrowAimSensitivity(g), 1);
  addFoe(g, VehicleKind::Normal, 0, 40);
  EXPECT_NEAR(arrowAimSensitivity(g), .30, 1e-9);
  EXPECT_NEAR(aimSensitivity(g), .62, 1e-9);
  // Well off the heading, or in the demo, nothing slows.
  g.sector.p.a = 1;
  EXPECT_DOUBLE_EQ(arrowAimSensitivity(g), 1);
  // Facing the foe again, so the demo mode alone accounts for the full sensitivity below.
  g.sector.p.a = 0;
  g.page.mode = Mode::Demo;
  EXPECT_DOUBLE_EQ(aimSensitivity(g), 1);
}

}  // namespace
}  // namespace game

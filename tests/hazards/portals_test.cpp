/*
 * Exercises the special events that updateSpecial runs: ordinary and rare portals, and the carrier
 * with its supply package. Every event has a due time on the same clock, so quietField pushes them
 * all far away and a test pulls one forward or places the object itself. updateSpecial returns
 * true when the player enters a portal, and tick passes that on.
 */
#include "hazards/portals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/math.h"
#include "hazard_fixtures.h"

namespace game {
namespace {

using testing::openField;
using testing::STEP;

// A due time so far off that no test reaches it.
constexpr double LATER = 1e9;

// A field in play where nothing special is due unless a test asks for it.
Game quietField() {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.run.premiumDue = LATER;
  g.sector.nextPortal = LATER;
  g.sector.nextSupport = LATER;
  return g;
}

// Steps of the special update; true once the player entered a portal.
bool tick(Game& g, int steps = 1) {
  for (int i = 0; i < steps; ++i) {
    g.run.clock += STEP;
    // Stops at the moment of entry, leaving any remaining steps undone.
    if (updateSpecial(g, STEP)) return true;
  }
  return false;
}

// Builds a portal without placing it; the caller assigns it to the sector. It is born at the
// present clock, so a rare one starts to materialise from here. Its centre floats 0.3 m higher
// than its radius, which shortens the reach along the ground.
Portal portalAt(const Game& g, double x, double z, bool rare) {
  Portal o;
  o.x = x;
  o.z = z;
  o.rare = rare;
  o.r = rare ? RARE_PORTAL_RADIUS : PORTAL_RADIUS;
  o.y = o.r + .3;
  o.born = g.run.clock;
  o.ttl = o.maxTTL = rare ? RARE_PORTAL_TTL : PORTAL_TTL;
  o.nextPing = LATER;
  return o;
}

TEST(Portal, AnOrdinaryPortalOpensAheadClosesAfter24sAndTheNextIsDueLater) {
  Game g = quietField();
  g.sector.nextPortal = 0;
  tick(g);
  ASSERT_TRUE(g.sector.portal);
  // A copy, because the portal is gone by the end of the test.
  const Portal o = *g.sector.portal;
  EXPECT_FALSE(o.rare);
  EXPECT_EQ(g.sector.specialLine.text, "SPACETIME ANOMALY • ENTER PORTAL!");
  const double d = math::hypot(o.x, o.z);
  EXPECT_GE(d, 35);
  EXPECT_LT(d, 65);
  // Bearing 0 is straight ahead, and .48 rad is about 27.5 degrees to either side.
  EXPECT_LT(std::fabs(math::atan2(o.x, o.z)), .48) << "in view ahead on an open field";
  EXPECT_TRUE(std::isinf(g.sector.nextPortal)) << "no attempt while one is open";
  const double opened = g.run.clock;
  while (g.sector.portal && g.run.clock < opened + 30) tick(g);
  EXPECT_FALSE(g.sector.portal);
  EXPECT_NEAR(g.run.clock - opened, PORTAL_TTL, 1.5 * STEP);
  EXPECT_EQ(g.sector.specialLine.text, "PORTAL CLOSED");
  EXPECT_GE(g.sector.nextPortal - g.run.clock, 120);
  EXPECT_LE(g.sector.nextPortal - g.run.clock, 190);
}

TEST(Portal, ARarePortalOpensToTheSideAndCannotBeEnteredWhileItMaterialises) {
  Game g = quietField();
  g.run.premiumDue = 0;
  tick(g);
  ASSERT_TRUE(g.sector.portal);
  EXPECT_TRUE(g.sector.portal->rare);
  EXPECT_EQ(g.sector.specialLine.text, "CENTAURI SIGNAL • PREMIUM PORTAL");
  // The absolute value admits both sides, from about 31.5 to 80 degrees off the heading.
  const double side = std::fabs(math::atan2(g.sector.portal->x, g.sector.portal->z));
  EXPECT_GE(side, .55);
  EXPECT_LT(side, 1.4);
  EXPECT_GE(g.run.premiumDue - g.run.clock, 260);
  // Now the tank stands in it: nothing happens and the count-down waits.
  g.sector.portal = portalAt(g, 0, 0, true);
  // Ends one step short of full materialisation; the three steps after it cross that point.
  EXPECT_FALSE(tick(g, static_cast<int>(PORTAL_MATERIALIZE / STEP) - 1));
  EXPECT_EQ(g.sector.portal->ttl, RARE_PORTAL_TTL);
  EXPECT_TRUE(tick(g, 3));
}

TEST(Portal, WhereNoPortalMayOpen) {
  struct Case {
    int level;
    bool premium, rare, opens;
  };
  // Level 999 rules out ordinary portals but still admits rare ones, while a premium run admits
  // neither.
  const Case table[] = {
      {998, false, false, true}, {999, false, false, false}, {999, false, true, true},
      {10, true, false, false},  {10, true, true, false},
  };
  for (const Case& c : table) {
    Game g = quietField();
    g.run.level = c.level;
    g.run.premium = c.premium;
    EXPECT_EQ(spawnPortal(g, c.rare), c.opens) << c.level << " " << c.premium << " " << c.rare;
    EXPECT_EQ(g.sector.portal.has_value(), c.opens);
  }
  // The schedule itself keeps trying nothing there.
  Game g = quietField();
  g.run.level = 999;
  // An attempt is due at once, yet ten updates must leave the field empty.
  g.sector.nextPortal = 0;
  tick(g, 10);
  EXPECT_FALSE(g.sector.portal);
}

TEST(Portal, IsEnteredByHorizontalDistanceToItsFloatingCentre) {
  struct Case {
    double off;  // share of the radius between the tank and the centre, across the ground
    bool enters;
  };
  // The limit lies between .7 and .74 of the radius, less than the full radius because the centre
  // hangs above the tank.
  for (const Case c : {Case{0, true}, Case{.7, true}, Case{.74, false}}) {
    Game g = quietField();
    g.sector.portal = portalAt(g, PORTAL_RADIUS * c.off, 0, false);
    EXPECT_EQ(tick(g), c.enters) << c.off;
  }
}

TEST(Portal, StaysClosedOutsidePlay) {
  Game g = quietField();
  g.page.mode = Mode::Demo;
  g.sector.portal = portalAt(g, 0, 0, false);
  // A carrier is due and the tank stands in the portal, so both events would happen if the mode
  // were Play.
  g.sector.nextSupport = 0;
  EXPECT_FALSE(tick(g));
  EXPECT_FALSE(g.sector.supportCraft);
}

TEST(Supply, TheCarrierDropsAPackageThatRepairsAndRearmsOnceItIsDown) {
  Game g = quietField();
  g.sector.nextSupport = 0;
  tick(g);
  ASSERT_TRUE(g.sector.supportCraft);
  EXPECT_EQ(g.sector.specialLine.text, "SUPPORT CARRIER • INCOMING");
  // A copy, so that the drop point can still be compared after the carrier has flown on.
  const SupportCraft c = *g.sector.supportCraft;
  const double drop = math::hypot(c.dropX, c.dropZ);
  EXPECT_GE(drop, 35);
  EXPECT_LT(drop, 76);
  // 85 m at 24 m/s to the drop point.
  while (!g.sector.supply) tick(g);
  // About 3.54 s on a clock that starts at 0.
  EXPECT_NEAR(g.run.clock, 85.0 / 24, 2 * STEP);
  EXPECT_EQ(g.sector.specialLine.text, "SUPPLY DROP • FIND THE PACKAGE");
  EXPECT_EQ(g.sector.supply->x, c.dropX);
  EXPECT_NEAR(g.sector.supply->y, 17, 2 * 3.7 * STEP) << "released at 17 m, falling one step since";
  // The tank waits beside the drop point while it falls.
  Player& p = g.sector.p;
  p.hp = 23;
  p.ammo = 1;
  p.cool = 3;
  // 2.7 m to the side is still within reach of the package, while the 2.9 m of the next test is
  // not.
  p.x = c.dropX + 2.7;
  p.z = c.dropZ;
  // Falling 16 m at 3.7 m/s takes about 4.3 s and brings the package from 17 m to 1 m. Two steps
  // fewer leave it just above PACKAGE_LANDED, and the six steps further down finish the drop.
  tick(g, static_cast<int>(16 / 3.7 / STEP) - 2);
  ASSERT_TRUE(g.sector.supply) << "not yet down";
  EXPECT_GT(g.sector.supply->y, PACKAGE_LANDED);
  tick(g, 6);
  EXPECT_FALSE(g.sector.supply);
  EXPECT_EQ(p.hp, 100);
  EXPECT_EQ(p.ammo, 5);
  EXPECT_EQ(p.cool, 0);
  EXPECT_GT(g.sector.repairGlow, 0);
  EXPECT_EQ(g.sector.specialLine.text, "POWER UP • 100% RESTORED");
}

TEST(Supply, APackageOutOfReachIsLostAfter50s) {
  Game g = quietField();
  SupplyPackage s;
  s.x = 2.9;
  s.y = .85;
  g.sector.supply = s;
  g.sector.p.ammo = 7;
  // Two steps short of 50 s the package must still lie there; three more take it past the limit.
  tick(g, static_cast<int>(50 / STEP) - 2);
  ASSERT_TRUE(g.sector.supply);
  tick(g, 3);
  EXPECT_FALSE(g.sector.supply);
  EXPECT_EQ(g.sector.specialLine.text, "SUPPLY PACKAGE LOST");
  EXPECT_EQ(g.sector.p.ammo, 7);
}

TEST(Supply, WithoutAFreeDropPointTheCarrierIsTriedAgainIn10s) {
  // Rocks 4 m apart with a radius of 2.5 overlap their neighbours. The grid runs from -120 to 116
  // m on both axes, which covers the whole band of 35 to 76 m where a drop point may lie.
  Game g = quietField();
  // A wall of rock all round the player.
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      testing::addProp(g, PropType::Rock, -120 + 4 * i, -120 + 4 * j, 2.5);
  g.sector.nextSupport = 0;
  tick(g);
  EXPECT_FALSE(g.sector.supportCraft);
  // A failed search sets a new due time, so it is not repeated at every step.
  EXPECT_NEAR(g.sector.nextSupport - g.run.clock, 10, 1e-9);
}

}  // namespace
}  // namespace game

// The Centauri sector through the real step: the laser fitted at the end of
// the landing, its rate and heat when held, and a campaign sector without it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fake_host.h"
#include "frontend/controls.h"
#include "game/game.h"
#include "hazards/laser.h"
#include "hazards/portals.h"
#include "shell/loop.h"
#include "shell/sector.h"
#include "shell/sequences.h"

namespace game {
namespace {

constexpr double STEP = 1.0 / 60;
// Far beyond any clock value these tests reach, so an event due then does not come.
constexpr double LATER = 1e9;

class CentauriTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;
    startUp(g, 1234);
    g.page.ranking.callsign = "TESTER";
    fakehost::state().now = 1000;
  }
  // A mission on `level`, landed; in the Centauri sector when premium.
  void land(int level, bool premium) {
    // A failed ASSERT here leaves only this helper, not the test that called it. The order below
    // matters too: premium is set before makeWorld so that the sector is built with it, and the
    // clearing comes last so that it removes what the build and the landing put there.
    ASSERT_TRUE(launchMission(g, level));
    g.run.premium = premium;
    makeWorld(g);
    endLanding(g);
    // Nothing arrives that the test did not ask for.
    Sector& k = g.sector;
    k.foes.clear();
    k.props.clear();
    k.reserve = 0;
    k.meteorDue = k.ufoDue = k.landerDue = LATER;
    k.nextPortal = k.nextSupport = k.nextShip = LATER;
    g.run.premiumDue = LATER;
  }
  Game g;
};

TEST_F(CentauriTest, TheLandingThereFitsTheLaserAndSelectsIt) {
  land(6, true);
  EXPECT_TRUE(g.sector.p.laserReady);
  EXPECT_EQ(g.sector.weapon, Weapon::Laser);
  EXPECT_EQ(g.sector.specialLine.text, "POWER UP • LASER / AUTO TRACK ONLINE [X]");
  EXPECT_FALSE(fakehost::state().elements["laser"].hidden);
  EXPECT_EQ(g.sector.shipReserve, 6);
}

// A shot is recognised by the heat being higher after a step than before it. Each shot adds 24 and
// the 29 steps between shots take off about 9.2, so the second reading is 24 - 9.2 + 24 = 38.8.
TEST_F(CentauriTest, HoldingXFiresEvery29StepsUntilTheHeatRefuses) {
  land(6, true);
  g.input.keys.press(HeldKey::X);
  std::vector<int> shots;
  std::vector<double> heat;
  for (int step = 0; step < 4 * 60; ++step) {
    const double before = g.sector.p.laserHeat;
    update(g, STEP);
    if (g.sector.p.laserHeat > before) {
      shots.push_back(step);
      heat.push_back(g.sector.p.laserHeat);
    }
  }
  // An ASSERT, because the checks below index up to shots[6].
  ASSERT_GE(shots.size(), 7u);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(shots[i] - shots[i - 1], 29) << i;
  const double expected[] = {24, 38.8, 53.6, 68.5, 83.3, 98.1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(heat[i], expected[i], .06) << i;
  // The seventh waits for the heat to fall back to 76.
  EXPECT_GT(shots[6] - shots[5], 29);
  // Cooling runs at about 19 a second, so falling from 98.1 to 76 takes about 1.16 s. With the
  // first shot on step 0, the sixth is on step 145, or 2.42 s, which puts the seventh near 3.6 s.
  EXPECT_NEAR(shots[6] * STEP, 3.6, .05);
}

TEST_F(CentauriTest, OneLaserShotDestroysAUfoALanderOrAMeteorAhead) {
  enum class Craft { Ufo, Lander, Meteor };
  for (const Craft c : {Craft::Ufo, Craft::Lander, Craft::Meteor}) {
    // Landing anew for each craft gives a laser that is ready to fire; straight after a shot it
    // refuses, as the last check of the loop shows.
    land(6, true);
    Sector& k = g.sector;
    const double x = k.p.x, z = k.p.z + 60;
    // Generic because the three optionals hold different types. emplace starts each craft from its
    // default fields.
    const auto place = [&](auto& o, double y) {
      o.emplace();
      o->x = x;
      o->y = y;
      o->z = z;
    };
    if (c == Craft::Ufo) place(k.ufo, 12);
    if (c == Craft::Lander) place(k.lander, 14);
    if (c == Craft::Meteor) place(k.meteor, 14);
    // Heading 0 looks along +z, where the craft was placed 60 away.
    k.p.a = 0;
    const double score = g.run.score;
    ASSERT_TRUE(fireLaser(g));
    EXPECT_FALSE(k.ufo || k.lander || k.meteor) << static_cast<int>(c);
    EXPECT_GT(g.run.score, score);
    EXPECT_FALSE(fireLaser(g)) << "cooling down";
  }
}

TEST_F(CentauriTest, ACampaignSectorHasNoLaserAndXDoesNothing) {
  land(6, false);
  EXPECT_FALSE(g.sector.p.laserReady);
  EXPECT_TRUE(fakehost::state().elements["laser"].hidden);
  EXPECT_EQ(g.sector.shipReserve, 0);
  g.input.keys.press(HeldKey::X);
  for (int i = 0; i < 30; ++i) update(g, STEP);
  EXPECT_EQ(g.sector.p.laserHeat, 0);
  EXPECT_FALSE(g.sector.laserBeam);
}

TEST_F(CentauriTest, DrivingIntoAPortalWarpsWithTheRocketsArmourAndScoreItLeftWith) {
  land(6, false);
  // Rockets and armour differ from the 5 and 100 of a new run, so values carried through the warp
  // can be told from reset ones.
  g.sector.p.ammo = 1;
  g.sector.p.hp = 41;
  g.run.score = 777;
  ASSERT_TRUE(spawnPortal(g, false));
  g.sector.p.x = g.sector.portal->x;
  g.sector.p.z = g.sector.portal->z;
  const double clock = g.run.clock;
  update(g, STEP);
  ASSERT_EQ(g.page.mode, Mode::Warp);
  EXPECT_EQ(g.run.clock, clock + STEP) << "the step ended at the portal";
  // Plays the warp at 60 frames a second of fake time. The limit of 9000 ms ends the loop if the
  // warp does not, and the mode check after it then fails.
  for (double t = 1000; g.page.mode == Mode::Warp && t < 9000; t += 1000.0 / 60) {
    fakehost::state().now = t;
    warpFrame(g, t);
  }
  EXPECT_EQ(g.page.mode, Mode::Intro);
  EXPECT_EQ(g.run.level, 7);
  EXPECT_EQ(g.sector.p.ammo, 1);
  EXPECT_EQ(g.sector.p.hp, 41);
  EXPECT_EQ(g.run.score, 777);
  EXPECT_FALSE(g.sector.portal);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(g.sector.specialLine.text.rfind("WARP COMPLETE • ", 0), 0u);
}

}  // namespace
}  // namespace game

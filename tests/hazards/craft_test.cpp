/*
 * Follows the UFO, the lander and the raider it sets down, from their appearance to their end by
 * rocket, shell or timeout. Each craft sits in an optional of the sector, and an empty optional
 * means it is gone. UFO tests step updateUfo; lander and raider tests step updateLander, which
 * runs both. Hits go through flyShots, which moves the shots but leaves the clock and the craft
 * where they are.
 */
#include "hazards/craft.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/missiles.h"
#include "hazard_fixtures.h"
#include "hazards/turrets.h"
#include "world/terrain.h"

namespace game {
namespace {

using testing::flyShots;
using testing::openField;
using testing::playerShot;
using testing::STEP;

// Takes the update as a parameter so that UFO and lander tests share one loop. The clock moves
// first, since due times are compared with it.
void tick(Game& g, void (*update)(Game&, double), int steps = 1) {
  for (int i = 0; i < steps; ++i) {
    g.run.clock += STEP;
    update(g, STEP);
  }
}

TEST(Ufo, CrossesAtRightAnglesToThePlayerAndLeaves) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.sector.p.x = 20;
  g.sector.p.z = -10;
  spawnUfo(g);
  ASSERT_TRUE(g.sector.ufo);
  // A copy, because the optional is emptied when the UFO leaves.
  const Ufo o = *g.sector.ufo;
  const double dx = o.x - 20, dz = o.z + 10;
  // The dot product of the offset from the player and the velocity, divided by the distance, is
  // the speed along the line of sight. Zero means the path is at right angles to it.
  EXPECT_NEAR((dx * o.vx + dz * o.vz) / math::hypot(dx, dz), 0, 1e-9);
  EXPECT_NEAR(math::hypot(o.vx, o.vz), 5.5, 1e-12);
  EXPECT_EQ(g.sector.ufoLine.text, "UFO IN SECTOR • LOCK AND FIRE ROCKET");
  int steps = 0;
  // The step limit makes a UFO that stays forever fail the test instead of hanging it.
  while (g.sector.ufo && steps < 40 * 60) {
    tick(g, updateUfo);
    ++steps;
  }
  EXPECT_FALSE(g.sector.ufo);
  EXPECT_LE(steps * STEP, 32 + STEP);
  EXPECT_EQ(g.sector.ufoLine.text, "UFO LEFT SECTOR");
  EXPECT_GE(g.sector.ufoDue - g.run.clock, 20);
  EXPECT_LE(g.sector.ufoDue - g.run.clock, 35);
}

TEST(Ufo, AUfoFarBeyondTheFieldLeavesEarly) {
  Game g = openField();
  Ufo o;
  // Just inside 225, so a single step at 5.5 m/s carries it over the edge long before its time is
  // up.
  o.x = 224.99;
  o.y = 10;
  o.vx = 5.5;
  g.sector.ufo = o;
  tick(g, updateUfo);
  EXPECT_FALSE(g.sector.ufo);
  EXPECT_EQ(g.sector.ufoLine.text, "UFO LEFT SECTOR");
}

TEST(Craft, ShellsPassThroughUfoAndLanderWhileOneRocketDestroysEither) {
  for (const bool lander : {false, true}) {
    SCOPED_TRACE(lander ? "lander" : "ufo");
    Game g = openField();
    if (lander) {
      Lander l;
      l.x = 0;
      l.y = 10;
      l.z = 30;
      g.sector.lander = l;
    } else {
      Ufo u;
      u.y = 10;
      u.z = 30;
      g.sector.ufo = u;
    }
    Shot& shell = playerShot(g, {0, 10, 20}, false);
    // Set by hand so that the shell is still flying after 30 steps. It starts 10 m short of the
    // craft and has to end beyond z = 40.
    shell.ttl = 1;
    flyShots(g, 30);
    ASSERT_EQ(g.sector.shots.size(), 1u);
    EXPECT_GT(g.sector.shots[0].z, 40);  // flew on through
    EXPECT_TRUE(lander ? g.sector.lander.has_value() : g.sector.ufo.has_value());
    g.sector.shots.clear();
    playerShot(g, {0, 10, 20}, true);
    flyShots(g, 30);
    EXPECT_FALSE(g.sector.ufo || g.sector.lander);
    EXPECT_TRUE(g.sector.shots.empty());
    EXPECT_EQ(g.run.score, lander ? LANDER_POINTS : UFO_POINTS);
    // The player starts with 5 rockets, so the UFO leaves 7 and the lander 10.
    EXPECT_EQ(g.sector.p.ammo, 5 + (lander ? LANDER_ROCKETS : UFO_ROCKETS));
    EXPECT_EQ(g.sector.ufoLine.text, lander ? "UFO LANDER DESTROYED • +5 ROCKETS"
                                            : "UFO DESTROYED • +1500 PTS • +2 ROCKETS");
    // A second blow in the same moment credits nothing more.
    finishUfo(g);
    // Both calls run in both cases, so each must also do nothing when its craft is absent.
    finishLander(g);
    EXPECT_EQ(g.run.score, lander ? LANDER_POINTS : UFO_POINTS);
  }
}

TEST(Lander, SetsTheRaiderDownTwoPointEightSecondsAfterTouchdown) {
  Game g = openField();
  g.page.mode = Mode::Play;
  // Due at once, so the first tick brings the lander.
  g.sector.landerDue = 0;
  tick(g, updateLander);
  ASSERT_TRUE(g.sector.lander);
  EXPECT_EQ(g.sector.ufoLine.text, "LARGE UFO LANDER! ROCKET ONLY");
  while (g.sector.lander->state == LanderState::Descending) tick(g, updateLander);
  EXPECT_NEAR(g.sector.lander->y, 4.2, .1);
  const double touchdown = g.run.clock;
  while (!g.sector.raider) tick(g, updateLander);
  // The raider can only appear on a whole step, which may fall up to one step after the 2.8 s.
  EXPECT_NEAR(g.run.clock - touchdown, 2.8, STEP + 1e-9);
  EXPECT_EQ(g.sector.defenseLine.text, "LANDING • ELIMINATE CYCLOBOT");
  // Refers into the optional, so it must not be used after finishLander empties it.
  const Lander& l = *g.sector.lander;
  EXPECT_NEAR(math::hypot(g.sector.raider->x - l.x, g.sector.raider->z - l.z), 5.2, .2);
  // Killing the lander leaves the raider fighting.
  finishLander(g);
  EXPECT_FALSE(g.sector.lander);
  ASSERT_TRUE(g.sector.raider);
  // updateLander has to keep serving the raider when there is no lander any more.
  tick(g, updateLander, 30);
  EXPECT_TRUE(g.sector.raider);
}

TEST(Lander, StandsOnRaisedGroundAboveTheHill) {
  Game g = openField();
  g.sector.terrain.hills.push_back({0, 60, 150, 6});  // wide enough to land on
  g.sector.p.z = 60;  // on top of the hill: the lander comes down within 88 m
  spawnLander(g);
  ASSERT_TRUE(g.sector.lander);
  const Lander& l = *g.sector.lander;
  EXPECT_GT(groundHeight(g, l.x, l.z), 0);  // it came down on the hill
  // The resting height is 4.2 m above the ground under the lander itself, the same clearance as on
  // the flat field.
  EXPECT_NEAR(l.groundY, groundHeight(g, l.x, l.z) + 4.2, 1e-9);
}

// Puts a raider on the z axis in place of any earlier one. The fixed id 4242 lets tests match it
// with the launcher of a missile, and the returned reference is valid only while the raider
// exists.
Raider& raiderAt(Game& g, double z) {
  Raider o;
  o.id = 4242;
  o.z = z;
  o.a = PI;  // facing the player at the origin
  o.cool = 0;
  g.sector.raider = o;
  return *g.sector.raider;
}

TEST(Raider, FiresWithinSeventyEightMetresOnly) {
  struct Case {
    double distance;
    bool fires;
  };
  // The two distances lie on either side of the 78 m limit.
  for (const Case c : {Case{70, true}, Case{80, false}}) {
    SCOPED_TRACE(c.distance);
    Game g = openField();
    g.page.mode = Mode::Play;
    raiderAt(g, c.distance).speed = 0;  // it stands where it is put
    int steps = 0;
    while (g.sector.missiles.empty() && steps < 8 * 60) {
      tick(g, updateLander);
      ++steps;
    }
    if (c.fires) {
      ASSERT_EQ(g.sector.missiles.size(), 1u);
      // With the cooldown at 0, only the aiming time passes before the launch.
      EXPECT_NEAR(steps * STEP, RAIDER_FIRE_AIM, 2 * STEP);
      EXPECT_EQ(g.sector.missiles[0].launcher, 4242u);
      EXPECT_EQ(g.sector.defenseLine.text, "CYCLOBOT LAUNCHED A MISSILE");
    } else {
      EXPECT_TRUE(g.sector.missiles.empty());
    }
  }
}

TEST(Raider, ThreeMissilesInTheAirHoldItsFire) {
  Game g = openField();
  raiderAt(g, 40);
  for (int i = 0; i < 3; ++i) g.sector.missiles.push_back({100u + i, 999, {}, 0, 40, 150.0 + i});
  // Long lives keep all three in the air for the 120 steps, so a count of 3 means that none
  // expired and none was added.
  g.sector.missiles[0].ttl = g.sector.missiles[1].ttl = g.sector.missiles[2].ttl = 100;
  tick(g, updateLander, 120);
  EXPECT_EQ(g.sector.missiles.size(), 3u);
}

TEST(Raider, DiesToOneRocketOrTwoShells) {
  struct Case {
    bool rocket;
    int shots;
  };
  for (const Case c : {Case{true, 1}, Case{false, 2}}) {
    SCOPED_TRACE(c.rocket ? "rocket" : "shells");
    Game g = openField();
    // The long cooldown keeps the raider from launching while it is being shot at.
    raiderAt(g, 30).cool = 100;
    for (int i = 0; i < c.shots; ++i) {
      // On the second pass this shows that one shell alone was not enough.
      EXPECT_TRUE(g.sector.raider);
      playerShot(g, {0, 1.35, 26}, c.rocket);
      flyShots(g, 20);
    }
    EXPECT_FALSE(g.sector.raider);
    EXPECT_EQ(g.run.score, RAIDER_POINTS);
    EXPECT_EQ(g.sector.defenseLine.text, "CYCLOBOT DISABLED +900 PTS");
  }
}

TEST(Raider, ExpiringTakesItsMissilesWithoutCredit) {
  Game g = openField();
  Raider& o = raiderAt(g, 150);
  // Runs out within the single tick below.
  o.ttl = .01;
  Missile own;
  own.id = 77;
  own.launcher = 4242;
  own.z = 100;
  // Differs from the first only in id and launcher, so what survives is decided by who launched
  // it.
  Missile other = own;
  other.id = 78;
  other.launcher = 5;
  g.sector.missiles = {own, other};
  tick(g, updateLander);
  EXPECT_FALSE(g.sector.raider);
  ASSERT_EQ(g.sector.missiles.size(), 1u);
  EXPECT_EQ(g.sector.missiles[0].id, 78u);
  EXPECT_EQ(g.run.score, 0);
  EXPECT_EQ(g.sector.defenseLine.text, "");
}

}  // namespace
}  // namespace game

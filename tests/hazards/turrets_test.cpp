/*
 * Checks when turrets launch and how the missiles end: by hitting the player, running out of time,
 * being shot down or losing their turret. The turret tests advance through step, which updates
 * turrets but never calls updateMissiles, so the missile list shows launches alone. The missile
 * tests need no turret: they push missiles from missileAt and call updateMissiles, updateShots or
 * destroyTurret directly.
 */
#include "hazards/turrets.h"

#include <gtest/gtest.h>

#include "../combat/combat_fixtures.h"
#include "base/numeric.h"
#include "combat/missiles.h"
#include "combat/shells.h"

namespace game {
namespace {

using testing::addProp;
using testing::openField;
using testing::STEP;

// A turret at distance d straight ahead, its head on the player, loaded.
Prop& turretAt(Game& g, double d) {
  Prop& t = addProp(g, PropType::Turret, 0, d, 2.5);
  t.y = 2.2;
  t.ta = PI;  // facing the player at the origin
  t.cool = 0;
  return t;
}

void step(Game& g, double dt = STEP) {
  g.run.clock += dt;
  updateTurrets(g, dt);
}

TEST(Turrets, LaunchAfterTwoPointTwoSecondsOnTargetOnlyWithinRange) {
  struct Case {
    double distance;
    bool fires;
  };
  // The far limit lies between 84 and 86, and 7 is too close. The two refusing cases run through
  // all 600 steps before the list is checked.
  for (const Case c : {Case{84, true}, Case{86, false}, Case{7, false}}) {
    SCOPED_TRACE(c.distance);
    Game g = openField();
    g.page.mode = Mode::Play;
    turretAt(g, c.distance);
    int steps = 0;
    while (g.sector.missiles.empty() && steps < 600) {
      step(g);
      ++steps;
    }
    if (c.fires) {
      // Whole steps are counted, so the launch may come up to one step off the aim time; 1e-9
      // absorbs rounding.
      EXPECT_NEAR(steps * STEP, TURRET_AIM_TIME, STEP + 1e-9);
      EXPECT_EQ(g.sector.defenseLine.text, "WARNING! INCOMING MISSILE");
      EXPECT_GE(g.sector.props[0].cool, 18);
    } else {
      EXPECT_TRUE(g.sector.missiles.empty());
    }
  }
}

TEST(Turrets, NoLaunchWithThreeMissilesUpOrOneOfItsOwn) {
  Game g = openField();
  Prop& t = turretAt(g, 50);
  const uint32_t id = t.id;
  // Launcher 999 is not this turret, so only the number of missiles in the air can hold its fire.
  for (int i = 0; i < 3; ++i) g.sector.missiles.push_back({100u + i, 999, {}, 0, 40, 2.5 + i});
  for (int i = 0; i < 300; ++i) step(g);
  EXPECT_EQ(g.sector.missiles.size(), 3u);
  // One missile is below the limit of three, so now only its launcher id can hold the turret back.
  g.sector.missiles.resize(1);
  g.sector.missiles[0].launcher = id;
  for (int i = 0; i < 300; ++i) step(g);
  EXPECT_EQ(g.sector.missiles.size(), 1u);
}

// The missile flies along -z at the player at the origin. Its launcher id matches no turret unless
// a test changes it.
Missile missileAt(double z, double ttl = 25) {
  Missile m;
  m.id = 500;
  m.launcher = 1;
  m.x = 0;
  m.y = 1.6;
  m.z = z;
  m.dz = -1;
  m.ttl = ttl;
  return m;
}

TEST(Missiles, AHitTakesEighteenArmourAsAGuidedMissile) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.sector.missiles.push_back(missileAt(3));
  for (int i = 0; i < 120 && !g.sector.missiles.empty(); ++i) updateMissiles(g, STEP);
  EXPECT_TRUE(g.sector.missiles.empty());
  EXPECT_DOUBLE_EQ(g.sector.p.hp, 100 - MISSILE_DAMAGE);
  EXPECT_EQ(g.sector.defenseLine.text, "MISSILE HIT • -18%");
  // Less than the 18 a hit takes, so the second missile kills.
  g.sector.p.hp = 10;
  g.sector.missiles.push_back(missileAt(3));
  for (int i = 0; i < 120 && !g.sector.missiles.empty(); ++i) updateMissiles(g, STEP);
  EXPECT_TRUE(g.run.dead);
  EXPECT_EQ(g.run.deathCause, HitCause::GuidedMissile);
}

TEST(Missiles, ATimedOutMissileBurstsHarmlesslyAndScoresNothing) {
  Game g = openField();
  // From 60 away it cannot arrive within .05 s, so it ends by its time alone.
  g.sector.missiles.push_back(missileAt(60, .05));
  for (int i = 0; i < 10; ++i) updateMissiles(g, STEP);
  EXPECT_TRUE(g.sector.missiles.empty());
  EXPECT_EQ(g.sector.p.hp, 100);
  EXPECT_EQ(g.run.score, 0);
  EXPECT_FALSE(g.sector.fx.empty());  // its burst
}

TEST(Missiles, ARocketInterceptScoresTwoHundredFifty) {
  Game g = openField();
  g.sector.missiles.push_back(missileAt(20));
  Shot rocket;
  rocket.id = 900;
  rocket.rocket = true;
  rocket.owner = true;
  rocket.x = 0;
  rocket.y = 1.6;
  // The rocket starts 1.5 short of the missile and covers 46 * STEP in the single update. The
  // missile holds still meanwhile, since updateMissiles is not called.
  rocket.z = 18.5;
  rocket.dz = 1;
  rocket.spd = 46;
  rocket.ttl = 5;
  g.sector.shots.push_back(rocket);
  updateShots(g, STEP);
  EXPECT_TRUE(g.sector.missiles.empty());
  EXPECT_EQ(g.run.score, INTERCEPT_POINTS);
  EXPECT_EQ(g.sector.defenseLine.text, "MISSILE INTERCEPTED +250 PTS");
  EXPECT_TRUE(g.sector.shots.empty());
}

TEST(Missiles, ADestroyedTurretTakesItsMissilesAlong) {
  Game g = openField();
  Missile own = missileAt(60);
  own.launcher = 7;
  Missile other = missileAt(80);
  other.id = 501;
  other.launcher = 8;
  g.sector.missiles = {own, other};
  // Missiles are matched by launcher id, and no turret prop has to exist for it. The missile lost
  // this way does not score as an intercept, so the score stays 0.
  destroyTurret(g, 7);
  ASSERT_EQ(g.sector.missiles.size(), 1u);
  EXPECT_EQ(g.sector.missiles[0].launcher, 8u);
  EXPECT_EQ(g.run.score, 0);
  EXPECT_EQ(g.sector.defenseLine.text, "TURRET DESTROYED +350 PTS");
}

}  // namespace
}  // namespace game

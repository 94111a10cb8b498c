/*
 * Checks how a lock is gained, held and lost with the cannon and the rocket, how a launch depends
 * on it, and how fast the threat warning beeps. The tests start from one foe 60 m ahead and drive
 * the game by hand. tick moves the clock and updates the lock, and stepsToLock repeats that until
 * the lock is complete, which launchRocket requires. The flight loops then call tick before
 * updateShots, so guideRocket works with a lock updated in the same step.
 */
#include "weapons/lock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../combat/combat_fixtures.h"
#include "combat/missiles.h"
#include "combat/shells.h"
#include "weapons/rockets.h"
#include "weapons/sight.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

// A mission on flat Earth with a patrol tank 60 m straight ahead.
Game facingTank(Weapon w) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.page.W = 1000;
  g.page.H = 800;
  g.sector.weapon = w;
  addFoe(g, VehicleKind::Normal, 0, 60);
  return g;
}

void tick(Game& g) {
  // The clock moves first, so updateLock sees the time at the end of the step it is handed.
  g.run.clock += STEP;
  updateLock(g, STEP);
}

// Steps until the lock is complete; the number of steps it took.
int stepsToLock(Game& g) {
  int n = 0;
  // A lock that never completes gives 600 instead of hanging the test, and one already complete
  // gives 0.
  while (g.sector.lock.progress < 1 && n < 600) {
    tick(g);
    ++n;
  }
  return n;
}

TEST(Lock, TheCannonLocksAtOnceAndTheRocketInAboutOneSecond) {
  Game cannon = facingTank(Weapon::Cannon);
  EXPECT_EQ(stepsToLock(cannon), 1);
  EXPECT_EQ(cannon.sector.lock.target, foeTarget(cannon.sector.foes[0].id));
  Game rocket = facingTank(Weapon::Rocket);
  // The count is in whole steps, so the time may be off by up to one step.
  EXPECT_NEAR(stepsToLock(rocket) * STEP, 1.05, STEP + 1e-9);
}

TEST(Lock, ATargetOutOfTheReticleIsNotLockedAndALostCannonLockHoldsBriefly) {
  Game g = facingTank(Weapon::Rocket);
  // At .6 radians the foe, 60 m away, lies about 34 m to the side of the aim.
  g.sector.p.a = .6;  // the tank points well past it
  tick(g);
  EXPECT_EQ(g.sector.lock.target.kind, TargetRef::Kind::None);

  Game c = facingTank(Weapon::Cannon);
  tick(c);
  c.sector.p.a = .6;
  int held = 0;
  while (c.sector.lock.target.kind != TargetRef::Kind::None && held < 60) {
    tick(c);
    ++held;
  }
  // From the first miss to the step that lets go.
  EXPECT_NEAR((held - 1) * STEP, CANNON_LOCK_GRACE, STEP + 1e-9);
  // The check above would also pass with a grace of almost nothing; this one demands that the lock
  // outlives at least two steps off the target.
  EXPECT_GT(held, 2);
}

TEST(Rockets, ALaunchLeavesFourRocketsAndAlternatesPods) {
  Game g = facingTank(Weapon::Rocket);
  stepsToLock(g);
  ASSERT_TRUE(launchRocket(g));
  EXPECT_EQ(g.sector.p.ammo, 4);
  EXPECT_DOUBLE_EQ(g.sector.p.mcool, ROCKET_RELOAD);
  ASSERT_EQ(g.sector.shots.size(), 1u);
  const Shot first = g.sector.shots[0];
  EXPECT_TRUE(first.rocket);
  EXPECT_NEAR(first.x, POD_OFFSET, 1e-9);  // the right pod first
  EXPECT_NEAR(first.z, MUZZLE_AHEAD, 1e-9);
  // The decimal point matters: whole-number division would give 5 instead of about 5.217.
  EXPECT_NEAR(first.ttl, 240 / 46.0, 1e-9);
  EXPECT_FALSE(launchRocket(g));  // reloading
  // Stands in for waiting out the reload. No tick runs in between, so the lock is still complete
  // for the second launch.
  g.sector.p.mcool = 0;
  ASSERT_TRUE(launchRocket(g));
  EXPECT_NEAR(g.sector.shots[1].x, -POD_OFFSET, 1e-9);
}

TEST(Rockets, WithoutALockNothingLeavesAndTheNoticeShowsAtMostEveryTwoSeconds) {
  Game g = facingTank(Weapon::Rocket);
  tick(g);  // acquiring, not complete
  EXPECT_FALSE(launchRocket(g));
  EXPECT_EQ(g.sector.p.ammo, 5);
  EXPECT_EQ(g.sector.rockets.notice, "ACQUIRE TARGET LOCK BEFORE FIRING");
  const double shownUntil = g.sector.rockets.noticeUntil;
  g.run.clock += 1;
  launchRocket(g);
  EXPECT_EQ(g.sector.rockets.noticeUntil, shownUntil);  // not renewed while showing
  // Now 2.3 seconds after the first notice, past the two seconds it shows, so the next refusal may
  // renew it.
  g.run.clock += 1.3;
  launchRocket(g);
  EXPECT_GT(g.sector.rockets.noticeUntil, shownUntil);
}

TEST(Rockets, SwitchingWeaponInFlightAbortsTheRocket) {
  Game g = facingTank(Weapon::Rocket);
  stepsToLock(g);
  ASSERT_TRUE(launchRocket(g));
  // The reference stays good because nothing is added to or removed from the shots below.
  Shot& s = g.sector.shots[0];
  EXPECT_TRUE(guideRocket(g, s, STEP));
  g.sector.weapon = Weapon::Cannon;
  // Guidance itself notices the change of weapon: it returns false and uses up the rocket's ttl,
  // with no lock update in between.
  EXPECT_FALSE(guideRocket(g, s, STEP));
  EXPECT_LE(s.ttl, 0);
  EXPECT_EQ(g.sector.rockets.notice, "LOCK LOST • ROCKET ABORTED");
}

TEST(Rockets, AGuidedRocketDestroysItsTargetWithTwoHitsWorth) {
  Game g = facingTank(Weapon::Rocket);
  stepsToLock(g);
  ASSERT_TRUE(launchRocket(g));
  const double reward = classFor(VehicleKind::Normal).reward;
  // Ends once the rocket has left the list, whether it hit or ran out, so the checks below must
  // tell which happened.
  for (int i = 0; i < 400 && !g.sector.shots.empty(); ++i) {
    tick(g);
    updateShots(g, STEP, guideRocket);
  }
  EXPECT_TRUE(g.sector.foes.empty());  // a patrol tank has 2 armour: one rocket
  EXPECT_EQ(g.run.score, reward);
  EXPECT_EQ(g.sector.lock.target.kind, TargetRef::Kind::None);
}

// A missile hanging in the air ahead, on its way to the tank.
Missile missileAhead(double x, double z) {
  Missile m;
  // A fixed id lets the tests name this target as missileTarget(500). It must stay unique, so add
  // one such missile to a game at most.
  m.id = 500;
  m.x = x;
  m.y = 3;
  m.z = z;
  // This gives a heading only; these tests never step missiles, so it stays where it was put.
  m.dz = -1;
  return m;
}

TEST(Lock, AMissileIsPreferredLocksFasterAndFallsToARocket) {
  Game g = facingTank(Weapon::Rocket);
  // The missile and the foe both lie dead ahead, so the reticle could take either; the lock must
  // choose the missile, and in .65 seconds rather than 1.05.
  g.sector.missiles.push_back(missileAhead(0, 40));
  EXPECT_NEAR(stepsToLock(g) * STEP, .65, STEP + 1e-9);
  EXPECT_EQ(g.sector.lock.target, missileTarget(500));
  ASSERT_TRUE(launchRocket(g));
  for (int i = 0; i < 200 && !g.sector.missiles.empty(); ++i) {
    tick(g);
    updateShots(g, STEP, guideRocket);
  }
  EXPECT_TRUE(g.sector.missiles.empty());
  // Interception points alone: the foe behind the missile was not hit.
  EXPECT_EQ(g.run.score, INTERCEPT_POINTS);
  EXPECT_EQ(g.sector.lock.target.kind, TargetRef::Kind::None);

  Game cannon = facingTank(Weapon::Cannon);
  cannon.sector.missiles.push_back(missileAhead(0, 40));
  tick(cannon);
  EXPECT_EQ(cannon.sector.lock.target, missileTarget(500));
}

TEST(Lock, AHeldAirLockFollowsTheBearingNotTheReticle) {
  // Bearings from the tank, in radians, of a missile 50 m out.
  struct Case {
    double bearing;
    bool heldLock, freshLock;
  };
  for (const Case c : {Case{0, true, true}, Case{.25, true, false}, Case{.4, false, false}}) {
    Game g = facingTank(Weapon::Rocket);
    // With the foe gone, a lost missile lock has nothing else to move to.
    g.sector.foes.clear();
    g.sector.missiles.push_back(missileAhead(0, 50));
    stepsToLock(g);
    // Moves the missile along a circle, so the range stays 50 m and the bearing alone changes: .25
    // radians gives x 12.4 and z 48.4.
    g.sector.missiles[0].x = 50 * std::sin(c.bearing);
    g.sector.missiles[0].z = 50 * std::cos(c.bearing);
    tick(g);
    EXPECT_EQ(g.sector.lock.target == missileTarget(500), c.heldLock) << c.bearing;
    // The sight rides on a held air lock; without one it stays at the centre.
    EXPECT_EQ(sightPosition(g).x > g.page.W / 2 + 100, c.heldLock && c.bearing > 0) << c.bearing;
    // Dropping the lock makes the next step acquire afresh, which is stricter than holding: at .25
    // radians a held lock survives but a new one is refused.
    g.sector.lock = Lock{};
    tick(g);
    EXPECT_EQ(g.sector.lock.target == missileTarget(500), c.freshLock) << c.bearing;
  }
}

TEST(Threat, BeepsFasterWhenTheAimIsAlmostDone) {
  for (const double aim : {.5, .8}) {
    Game g = facingTank(Weapon::Cannon);
    g.sector.foes[0].aim = aim;
    updateThreat(g, STEP);
    EXPECT_TRUE(g.sector.threat.active);
    EXPECT_EQ(g.sector.threat.list.size(), 1u);
    // The clock has not moved, so the difference is the whole wait until the next beep: .73
    // seconds at an aim of .5, .38 at .8.
    EXPECT_NEAR(g.sector.threat.next - g.run.clock, aim > .75 ? .38 : .73, 1e-12);
  }
  // The foe is there but its aim was never raised, and its presence alone gives no warning.
  Game calm = facingTank(Weapon::Cannon);
  updateThreat(calm, STEP);
  EXPECT_FALSE(calm.sector.threat.active);
}

}  // namespace
}  // namespace game

/*
 * Follows shells from the muzzle to whatever ends their flight: range, ground, obstacle, beacon,
 * turret, vehicle or player. A test puts a shell in g.sector.shots, by firing or with addShell,
 * and steps updateShots, which moves it, resolves the hit and removes it when spent. The outcome
 * is read from the lists of props, foes and effects and from the score. Many shells start inside
 * or just short of their target so that the result depends on the hit rules rather than on the
 * flight.
 */
#include "combat/shells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/numeric.h"
#include "combat/vehicles.h"
#include "combat_fixtures.h"
#include "game/game.h"
#include "weapons/cannon.h"
#include "world/cover.h"
#include "world/models.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::addShell;
using testing::openField;
using testing::STEP;

// Steps the shots until the first one is spent; returns where it was last seen,
// within one step of where it ended.
Vec3 flyUntilSpent(Game& g, int maxSteps = 2000) {
  // Needs at least one shell in flight, as it reads the first without checking.
  Vec3 last{g.sector.shots[0].x, g.sector.shots[0].y, g.sector.shots[0].z};
  for (int i = 0; i < maxSteps && !g.sector.shots.empty(); ++i) {
    const Shot& s = g.sector.shots[0];
    // The position is copied before the update, because updateShots may remove the shell that s
    // refers to. The result can therefore fall short of the true end by one step.
    last = {s.x, s.y, s.z};
    updateShots(g, STEP);
  }
  return last;
}

int countKind(const Game& g, EffectKind kind) {
  return static_cast<int>(std::count_if(g.sector.fx.begin(), g.sector.fx.end(),
                                        [kind](const Effect& q) { return q.kind == kind; }));
}

TEST(Ballistics, AnUnaimedShellOnEarthDropsAndIsSpentAfterItsRange) {
  Game g = openField();
  g.sector.p.a = PI / 2;
  ASSERT_TRUE(fireCannon(g));
  ASSERT_EQ(g.sector.shots.size(), 1u);
  for (int i = 0; i < 120; ++i) updateShots(g, STEP);
  const Shot& s = g.sector.shots[0];
  // The shell leaves .9 m ahead of the tank and has covered 40 m here. Its drop from 1.6 to 1.46
  // is .035 * t * t with t = 2.
  EXPECT_NEAR(s.x, 40.9, 1e-6);
  EXPECT_NEAR(s.y, 1.46, .002);
  EXPECT_NEAR(s.z, 0, 1e-9);
  const Vec3 end = flyUntilSpent(g);
  EXPECT_NEAR(end.x, 90.9, .01);
}

TEST(Ballistics, ProjectileFactorKeepsTheRangeAndGravityScalesTheDrop) {
  for (const WorldId world : {WorldId::Earth, WorldId::Jupiter, WorldId::Moon, WorldId::Pluto}) {
    SCOPED_TRACE(static_cast<int>(world));
    const Physics phys = worldFor(world).physics;
    {
      Game g = openField(world);
      g.sector.p.a = PI / 2;
      fireCannon(g);
      const double spd = g.sector.shots[0].spd;
      EXPECT_DOUBLE_EQ(spd, PLAYER_SPEED * phys.projectile);
      // A faster shell gets fewer steps, so it covers the same distance in each world: with a
      // factor of 2 it flies for 1 s instead of 2.
      const int steps = static_cast<int>(std::round(2 / (STEP * phys.projectile)));
      for (int i = 0; i < steps; ++i) updateShots(g, STEP);
      const double t = steps * STEP;
      EXPECT_NEAR(g.sector.shots[0].y, 1.6 - .035 * phys.gravity * t * t, .005);
      // Remaining life plus elapsed time, times speed, must equal the full range, so a faster
      // shell has to live for a shorter time.
      EXPECT_NEAR(g.sector.shots[0].spd * (g.sector.shots[0].ttl + t), PLAYER_RANGE, 1e-9);
      // The allowance is the distance covered in one step, which is how far flyUntilSpent can be
      // off.
      EXPECT_NEAR(flyUntilSpent(g).x, .9 + PLAYER_RANGE, spd * STEP);
    }
    {
      Game g = openField(world);
      g.sector.p.x = -500;  // far off the shell's line; the shell flies level at 1.6
      shoot(g, addFoe(g, VehicleKind::Normal, 0, 0, PI / 2));
      // The player is moved only after the shot, so the shell leaves with the player at -500. The
      // new place is 150 m to the side of its path, where it cannot be hit.
      g.sector.p.x = 0;
      g.sector.p.z = -150;
      const double spd = g.sector.shots[0].spd;
      EXPECT_DOUBLE_EQ(spd, ENEMY_SPEED * phys.projectile);
      EXPECT_DOUBLE_EQ(spd * g.sector.shots[0].ttl, ENEMY_RANGE);
      EXPECT_NEAR(flyUntilSpent(g).x, .9 + ENEMY_RANGE, spd * STEP);
    }
  }
}

TEST(EnemyShells, AWalkerFiresStraightAndEveryOtherClassFallsUnderGravity) {
  struct Case {
    VehicleKind cls;
    bool straight;
    HitCause cause;
  };
  for (const Case c : {Case{VehicleKind::Walker, true, HitCause::AirborneFire},
                       Case{VehicleKind::Strider, true, HitCause::AirborneFire},
                       Case{VehicleKind::Normal, false, HitCause::CannonFire}}) {
    SCOPED_TRACE(classFor(c.cls).key);
    Game g = openField();
    g.page.mode = Mode::Play;
    const Foe& f = addFoe(g, c.cls, 0, 30, PI);
    g.sector.p.hp = classFor(c.cls).damage;  // one hit ends the run and names its cause
    shoot(g, f);
    // The slope is taken before the first update, as gravity changes it from the first step on for
    // a shell that falls.
    const double slope = g.sector.shots[0].dy;
    updateShots(g, STEP);
    ASSERT_FALSE(g.sector.shots.empty());
    EXPECT_EQ(g.sector.shots[0].air, c.straight);
    // Exact comparison is intended: a straight shell keeps the very same value, while any gravity
    // alters it.
    EXPECT_EQ(g.sector.shots[0].dy == slope, c.straight);
    for (int i = 0; i < 300 && !g.run.dead; ++i) updateShots(g, STEP);
    ASSERT_TRUE(g.run.dead);
    EXPECT_EQ(g.run.deathCause, c.cause);
    EXPECT_EQ(g.run.killer.kind, AttackerKind::Vehicle);
    // The killer is recorded with the class that fired, and the cause follows from whether its
    // shell flew straight.
    EXPECT_EQ(g.run.killer.cls, c.cls);
    EXPECT_EQ(g.run.killer.z, 30);
  }
}

TEST(HitResolution, TiesGoToTheGroundThenObstaclesThenTargets) {
  // The shell starts inside everything a row places, so every test answers 0.
  struct Case {
    const char* name;
    bool hill, rock, beacon;
    int bursts, shards;
    bool beaconStands;
  };
  // Each row takes away the winner of the row before. With all three in place the ground wins and
  // leaves 12 effects, then the rock wins with 24 shards, and only the last row destroys the
  // beacon.
  const Case cases[] = {
      {"ground before obstacle and target", true, true, true, 12, 0, true},
      {"obstacle before target", false, true, true, 0, 24, true},
      {"target alone", false, false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = openField();
    if (c.hill) g.sector.terrain.hills.push_back({0, 40, 12, 4});
    if (c.rock) {
      Prop& rock = addProp(g, PropType::Rock, 0, 40, 2);
      rock.model = groundMeshes().cube;
    }
    if (c.beacon) addProp(g, PropType::Target, 0, 40, 1.5);
    addShell(g, true, {0, 1.6, 40}, {0, 0, 1});
    const std::size_t props = g.sector.props.size();
    updateShots(g, STEP);
    EXPECT_TRUE(g.sector.shots.empty());
    const bool beaconStands = std::any_of(g.sector.props.begin(), g.sector.props.end(),
                                          [](const Prop& o) { return o.type == PropType::Target; });
    EXPECT_EQ(beaconStands, c.beaconStands);
    EXPECT_EQ(countKind(g, EffectKind::ShellShard), c.shards);
    // A zero means that the total is not checked, since the other outcomes leave effects of their
    // own.
    if (c.bursts) {
      EXPECT_EQ(static_cast<int>(g.sector.fx.size()), c.bursts);
    }
    // Only a beacon can go missing here; the rock stands even when the shell breaks on it.
    EXPECT_EQ(g.sector.props.size(), props - (c.beaconStands ? 0 : 1));
  }
}

TEST(HitResolution, ACoverStopsShellsOnlyWhileItsShieldIsUp) {
  struct Case {
    double clock;
    bool stops;
  };
  // On for 5 s, warning for 2 s, open for 4 s.
  for (const Case c : {Case{1, true}, Case{6, true}, Case{9, false}}) {
    SCOPED_TRACE(c.clock);
    Game g = openField();
    g.run.clock = c.clock;
    Prop& cover = addProp(g, PropType::Cover, 0, 40, 3);
    cover.model = coverMesh(0, 3, 4);
    cover.onTime = 5;
    cover.offTime = 4;
    addShell(g, true, {0, 1.6, 36.5}, {0, 0, 1});
    // The clock is not advanced in this loop, so the shield stays in the same phase for the whole
    // flight.
    for (int i = 0; i < 30; ++i) updateShots(g, STEP);
    EXPECT_EQ(g.sector.shots.empty(), c.stops);
    EXPECT_EQ(countKind(g, EffectKind::ShellShard), c.stops ? 24 : 0);
    EXPECT_EQ(countKind(g, EffectKind::ShieldSpark), c.stops ? 1 : 0);
  }
}

TEST(HitResolution, BeaconsAndTurretsByWhoFired) {
  struct Case {
    const char* name;
    bool owner;
    PropType type;
    bool destroyed;
    double points;
  };
  // Beacons fall to either side's shells but score only for the player. A turret stops an enemy
  // shell without being harmed.
  const Case cases[] = {
      {"player shell on a beacon", true, PropType::Target, true, 100},
      {"enemy shell on a beacon", false, PropType::Target, true, 0},
      {"player shell on a turret", true, PropType::Turret, true, 350},
      {"enemy shell on a turret", false, PropType::Turret, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = openField();
    g.sector.p.x = 100;  // out of the way of enemy shells
    addProp(g, c.type, 0, 40, c.type == PropType::Turret ? 2.5 : 1.5);
    addShell(g, c.owner, {0, 1.6, 30}, {0, 0, 1});
    for (int i = 0; i < 60; ++i) updateShots(g, STEP);
    EXPECT_TRUE(g.sector.shots.empty());  // spent on the target either way
    EXPECT_EQ(g.sector.props.empty(), c.destroyed);
    EXPECT_EQ(g.run.score, c.points);
    EXPECT_EQ(g.sector.fx.empty(), !c.destroyed);
  }
}

TEST(HitResolution, AHeavyTakesFourShellsAndScoresItsReward) {
  Game g = openField();
  addFoe(g, VehicleKind::Heavy, 0, 40, 0);
  for (int hit = 1; hit <= 4; ++hit) {
    SCOPED_TRACE(hit);
    // The vehicle takes one new shell per round, and its damage must carry over from round to
    // round. Only the fourth removes it.
    addShell(g, true, {0, 1.6, 30}, {0, 0, 1});
    for (int i = 0; i < 60 && !g.sector.shots.empty(); ++i) updateShots(g, STEP);
    EXPECT_TRUE(g.sector.shots.empty());
    EXPECT_EQ(g.sector.foes.empty(), hit == 4);
  }
  // The score equals one reward, so the first three hits earn nothing.
  EXPECT_EQ(g.run.score, classFor(VehicleKind::Heavy).reward);
}

TEST(HitResolution, TwoShellsInOneStepDestroyAVehicleOnce) {
  Game g = openField();
  g.sector.reserve = 3;
  addFoe(g, VehicleKind::Fast, 0, 40, 0);
  // Both shells start inside the vehicle, .3 m to either side of its middle, so either one alone
  // would hit it in this step.
  addShell(g, true, {-.3, 1.3, 39.8}, {0, 0, 1});
  addShell(g, true, {.3, 1.3, 39.8}, {0, 0, 1});
  updateShots(g, STEP);
  EXPECT_TRUE(g.sector.foes.empty());
  // The first shell removes the vehicle before the second is tested, which is why the reward is
  // paid once.
  EXPECT_EQ(g.run.score, classFor(VehicleKind::Fast).reward);
  ASSERT_EQ(g.sector.shots.size(), 1u);  // the second flies on through where it stood
}

TEST(HitResolution, AKillAtAFullFieldReschedulesTheNextArrival) {
  struct Case {
    bool centauri;
    int onField;
    bool rescheduled;
    double minDelay, maxDelay;
  };
  // A full field means 2 vehicles normally and 3 in the Centauri sector, counted before the kill.
  // With one fewer, the arrival already planned is kept.
  for (const Case c : {Case{false, 2, true, 4, 7}, Case{false, 1, false, 0, 0},
                       Case{true, 3, true, 2, 4}, Case{true, 2, false, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.centauri << " " << c.onField);
    Game g = openField();
    g.run.premium = c.centauri;
    g.run.clock = 50;
    g.sector.reserve = 4;
    // A time far ahead shows whether the kill changed it: the new one lies from 54 to 57 normally
    // and from 52 to 54 in the Centauri sector.
    g.sector.nextReinforcement = 1000;
    // The vehicles stand 10 m apart, so the shell at x 0 destroys only the first.
    for (int i = 0; i < c.onField; ++i) addFoe(g, VehicleKind::Fast, 10.0 * i, 40, 0);
    addShell(g, true, {0, 1.3, 39.8}, {0, 0, 1});
    updateShots(g, STEP);
    ASSERT_EQ(static_cast<int>(g.sector.foes.size()), c.onField - 1);
    if (!c.rescheduled) {
      EXPECT_EQ(g.sector.nextReinforcement, 1000);
      continue;
    }
    EXPECT_GE(g.sector.nextReinforcement, 50 + c.minDelay);
    EXPECT_LT(g.sector.nextReinforcement, 50 + c.maxDelay);
  }
}

TEST(HitResolution, ThePlayersShellsPassThePlayerAndEnemyShellsPassVehicles) {
  Game g = openField();
  g.sector.p.x = 100;
  addFoe(g, VehicleKind::Fast, 0, 40, 0);
  // The shell starts within the vehicle and would hit it at once if the player had fired it.
  addShell(g, false, {0, 1.3, 39.8}, {0, 0, 1});
  updateShots(g, STEP);
  EXPECT_EQ(g.sector.shots.size(), 1u);
  EXPECT_EQ(g.sector.foes.size(), 1u);

  Game h = openField();
  // This shell starts just behind the player's centre and passes through it.
  addShell(h, true, {0, 1.3, -.2}, {0, 0, 1});
  updateShots(h, STEP);
  EXPECT_EQ(h.sector.shots.size(), 1u);
  EXPECT_EQ(h.sector.p.hp, 100);
}

TEST(HitResolution, AShellSinkingToTheFlatGroundVanishesWithoutEffect) {
  Game g = openField();
  addShell(g, true, {0, .05, 10}, {0, -1, 0});
  // From .05 m and heading straight down, the shell reaches the ground in this step. Flat ground
  // removes it silently, while a hill in the tie test above leaves 12 effects.
  updateShots(g, STEP);
  EXPECT_TRUE(g.sector.shots.empty());
  EXPECT_TRUE(g.sector.fx.empty());
}

}  // namespace
}  // namespace game

/*
 * Drives enemyAI and enemyRoute on an open field and checks firing, distance keeping, side
 * changes, reversing and detours. A test places one or two vehicles, sets the clock and the timers
 * it depends on, steps the AI and reads the result back from the vehicle or from g.sector.shots.
 * The AI takes the step length as an argument but also depends on g.run.clock, so the loops here
 * advance the clock before the call. A long reload in f.cool keeps shots out of several movement
 * tests.
 */
#include "combat/enemy_ai.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/numeric.h"
#include "combat/vehicles.h"
#include "combat_fixtures.h"
#include "game/game.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

double distanceToPlayer(const Game& g, const Foe& f) {
  return std::hypot(f.x - g.sector.p.x, f.z - g.sector.p.z);
}

// Steps one vehicle with the clock, as the step table would.
void run(Game& g, Foe& f, double seconds) {
  // Rounding rather than truncating keeps a quotient that lands just under a whole number from
  // losing a step.
  const int steps = static_cast<int>(std::round(seconds / STEP));
  for (int i = 0; i < steps; ++i) {
    g.run.clock += STEP;
    enemyAI(g, f, STEP);
  }
}

TEST(EnemyAI, AFreshVehicleHoldsItsFireUntilItsReloadAndAimAreDone) {
  Game g = openField();
  g.sector.reserve = 1;
  ASSERT_TRUE(spawnVehicle(g));
  Foe& f = g.sector.foes[0];
  EXPECT_GE(f.cool, 9);
  EXPECT_LT(f.cool, 15);
  // Put it at close range facing the player, on a class that holds and aims there.
  f.cls = VehicleKind::Fast;
  f.x = 0;
  f.z = 20;
  f.a = PI;
  // The reload runs out first and the aim time follows, so the first shot is due at their sum.
  // Comparing that sum with the clock relies on the field starting at clock 0.
  const double ready = f.cool + classFor(f.cls).aim;
  double firstShot = -1;
  // Ends at the first shot or at the step limit; without a shot firstShot stays -1 and the check
  // below fails.
  for (int i = 0; i < 20 * 60 && firstShot < 0; ++i) {
    g.run.clock += STEP;
    enemyAI(g, f, STEP);
    if (!g.sector.shots.empty()) firstShot = g.run.clock;
  }
  EXPECT_NEAR(firstShot, ready, 2 * STEP);
  EXPECT_DOUBLE_EQ(f.x, 0);
  EXPECT_DOUBLE_EQ(f.z, 20);
  // Firing has set a new reload, and up to one step of it may already have run off.
  EXPECT_GE(f.cool, classFor(f.cls).reloadMin - STEP);
  EXPECT_EQ(f.aim, 0);
}

TEST(EnemyAI, AtTwentyMetresAHeavyBacksAwayAndAFastClassHolds) {
  struct Case {
    VehicleKind cls;
    bool backsAway;
  };
  for (const Case c : {Case{VehicleKind::Heavy, true}, Case{VehicleKind::Siege, true},
                       Case{VehicleKind::Fast, false}, Case{VehicleKind::Lynx, false}}) {
    SCOPED_TRACE(classFor(c.cls).key);
    Game g = openField();
    Foe& f = addFoe(g, c.cls, 0, 20, PI);
    f.cool = 30;  // no shot in this test
    run(g, f, 2);
    if (c.backsAway) {
      EXPECT_GT(distanceToPlayer(g, f), 20.5);
    } else {
      EXPECT_DOUBLE_EQ(distanceToPlayer(g, f), 20);
    }
    EXPECT_NEAR(wrap(f.a - PI), 0, 1e-9);  // still facing the player
  }
}

TEST(EnemyAI, AVehicleCutOffFromMovingTriesTheOtherSideAfterAMoment) {
  Game g = openField();
  // A ridge rock it already stands in: every move and every probe is blocked.
  g.sector.terrain.ridges.push_back({0, 100, 0, 10, nullptr});
  Foe& f = addFoe(g, VehicleKind::Normal, 0, 100, PI);
  f.aiSide = 1;
  int stuckSteps = 0;
  for (int i = 0; i < 10 * 60 && f.aiSide == 1; ++i) {
    const double before = f.stuck;
    g.run.clock += STEP;
    enemyAI(g, f, STEP);
    if (f.stuck > before) ++stuckSteps;
    if (f.aiSide == -1) ++stuckSteps;  // the step that flipped it reset the count
  }
  ASSERT_EQ(f.aiSide, -1);
  // The side flips once the blocked time reaches .45 s. The upper bound allows one step more
  // because time passes in whole steps.
  EXPECT_GE(stuckSteps * STEP, .45 - 1e-9);
  EXPECT_LE(stuckSteps * STEP, .45 + STEP + 1e-9);
  EXPECT_EQ(f.stuck, 0);
  EXPECT_FALSE(f.hasRoute);
}

TEST(EnemyAI, HoverCraftBackOffFromACloseOrDamagingPlayer) {
  struct Case {
    double distance;
    bool damaged;
    bool reverses;
  };
  // The rows straddle two limits: an undamaged craft reverses at 29 m but not at 31, a damaged one
  // at 41 but not at 43.
  const Case cases[] = {{29, false, true}, {31, false, false}, {41, true, true}, {43, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.distance << (c.damaged ? " damaged" : ""));
    Game g = openField();
    g.run.clock = 10;
    Foe& f = addFoe(g, VehicleKind::HoverAttack, 0, c.distance, PI);
    if (c.damaged) f.hp = 1;
    f.cool = 30;
    enemyAI(g, f, STEP);
    EXPECT_EQ(f.reversing, c.reverses);
    if (!c.reverses) continue;
    // The clock stands at 10 during the call, so the reversal must end between 12.4 and 14.2.
    EXPECT_GE(f.reverseUntil, 10 + 2.4);
    EXPECT_LT(f.reverseUntil, 10 + 4.2);
    const double from = distanceToPlayer(g, f);
    // One second is less than the shortest reversal of 2.4 s, so the craft is still backing off
    // when it is measured.
    run(g, f, 1);
    EXPECT_GT(distanceToPlayer(g, f), from);
  }
}

TEST(EnemyAI, AHoverCraftStopsBackingOffOnlyOnceItsTimeIsUpAndThePlayerIsFar) {
  Game g = openField();
  g.run.clock = 10;
  Foe& f = addFoe(g, VehicleKind::HoverScout, 0, 70, PI);
  f.cool = 30;
  f.reversing = true;
  f.reverseUntil = 11;
  enemyAI(g, f, STEP);
  EXPECT_TRUE(f.reversing);  // still within its time
  g.run.clock = 11;
  enemyAI(g, f, STEP);
  EXPECT_FALSE(f.reversing);
  // Once a reversal ends, reverseUntil holds the earliest time for the next one, here 11 + .7.
  EXPECT_NEAR(f.reverseUntil, 11.7, 1e-12);
  // Close again, but resting: no new reversal before .7 s.
  f.z = 20;
  g.run.clock = 11.5;
  enemyAI(g, f, STEP);
  EXPECT_FALSE(f.reversing);
  // Taking the stored value avoids a rounding gap at 11.7 and shows that the limit is inclusive.
  g.run.clock = f.reverseUntil;
  enemyAI(g, f, STEP);
  EXPECT_TRUE(f.reversing);
}

TEST(EnemyAI, TheSecondVehicleFlanksFromTheOtherSide) {
  Game g = openField();
  addFoe(g, VehicleKind::Normal, -20, 120, PI);
  addFoe(g, VehicleKind::Normal, 20, 120, PI);
  enemyAI(g, g.sector.foes[0], STEP);
  enemyAI(g, g.sector.foes[1], STEP);
  EXPECT_EQ(g.sector.foes[0].aiSide, 1);
  EXPECT_EQ(g.sector.foes[1].aiSide, -1);
}

TEST(EnemyRoute, PrefersTheSmallestFreeDetour) {
  struct Case {
    const char* name;
    double blockX, blockZ, blockR;  // a rock in the way, none when blockR is 0
    int side;
    double expected;  // offset from the wanted heading
  };
  const Case cases[] = {
      {"open ground: straight on", 0, 0, 0, 1, 0},
      {"rock ahead: the preferred side", 0, 8, 3, 1, .78},
      {"rock ahead, other side preferred", 0, 8, 3, -1, -.78},
      {"boxed in: a sharp turn", 0, 0, 40, 1, .72 * PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = openField();
    g.sector.p.x = 150;  // out of the way
    if (c.blockR > 0) g.sector.terrain.ridges.push_back({c.blockX, c.blockZ, 0, c.blockR, nullptr});
    Foe& f = addFoe(g, VehicleKind::Normal, 0, 0, 0);
    f.aiSide = c.side;
    // The wanted heading is 0, so the returned heading is itself the offset, and wrap makes
    // headings a full turn apart compare equal. In the boxed-in row the vehicle stands inside the
    // rock, and the result is .72 * PI, about 130 degrees.
    EXPECT_NEAR(wrap(enemyRoute(g, f, 0) - c.expected), 0, 1e-9);
  }
}

}  // namespace
}  // namespace game

/*
 * Checks how flying hazards take part in two rules of the sector: which target the rocket lock
 * picks and how long it needs, and whether the sector counts as clear. Each hazard is an optional
 * slot in the sector, so a test brings one in with emplace and takes it out with reset.
 */
#include "hazards/sky.h"

#include <gtest/gtest.h>

#include "combat/sector_flow.h"
#include "hazard_fixtures.h"
#include "weapons/lock.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

TEST(SkyHazards, EachIsLockedAheadOfATankInItsOwnRocketLockTime) {
  struct Case {
    TargetRef::Kind kind;
    double lockTime;
  };
  for (const Case c : {Case{TargetRef::Kind::Meteor, 1.05}, Case{TargetRef::Kind::Ufo, 1.05},
                       Case{TargetRef::Kind::Lander, 1.05}, Case{TargetRef::Kind::Raider, .8}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Game g = openField();
    g.page.mode = Mode::Play;
    g.page.W = 1000;
    g.page.H = 800;
    g.sector.weapon = Weapon::Rocket;
    // The rival target: the meteor at 70 and the ufo and lander at 80 are farther off than this
    // tank and must still be chosen, while the raider stands nearer, at 40.
    addFoe(g, VehicleKind::Normal, 0, 60);
    switch (c.kind) {
      case TargetRef::Kind::Meteor:
        g.sector.meteor.emplace();
        g.sector.meteor->y = 12;
        g.sector.meteor->z = 70;
        break;
      case TargetRef::Kind::Ufo:
        g.sector.ufo.emplace();
        g.sector.ufo->y = 10;
        g.sector.ufo->z = 80;
        break;
      case TargetRef::Kind::Lander:
        g.sector.lander.emplace();
        g.sector.lander->y = 8;
        g.sector.lander->z = 80;
        break;
      default:
        g.sector.raider.emplace();
        g.sector.raider->z = 40;
        g.sector.raider->cool = 100;
        break;
    }
    int steps = 0;
    // Only the lock is updated here, not the hazards. The cap of 600 steps ends the loop if no
    // lock is ever completed.
    while (g.sector.lock.progress < 1 && steps < 600) {
      g.run.clock += STEP;
      updateLock(g, STEP);
      ++steps;
    }
    EXPECT_EQ(g.sector.lock.target, hazardTarget(c.kind));
    EXPECT_NEAR(steps * STEP, c.lockTime, STEP + 1e-9);
  }
}

TEST(SkyHazards, CraftHoldTheSectorOpenButAFallingMeteorDoesNot) {
  Game g = openField();
  EXPECT_TRUE(sectorClear(g));
  g.sector.meteor.emplace();
  EXPECT_TRUE(sectorClear(g));
  g.sector.ufo.emplace();
  EXPECT_FALSE(sectorClear(g));
  // The ufo has to go first, so that the raider alone keeps the sector from being clear; the
  // meteor stays throughout.
  g.sector.ufo.reset();
  g.sector.raider.emplace();
  EXPECT_FALSE(sectorClear(g));
}

}  // namespace
}  // namespace game

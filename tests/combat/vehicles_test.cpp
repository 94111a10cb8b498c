#include "combat/vehicles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"
#include "world/terrain.h"

namespace game {
namespace {

Game builtSector(uint32_t seed, int level, bool centauri) {
  Game g;
  g.campaignSeed = seed;
  g.level = level;
  g.premium = centauri;
  makeWorld(g);
  return g;
}

TEST(Spawn, FillsTheFieldAndSchedulesTheNextArrival) {
  struct Case {
    bool centauri;
    std::size_t onField;
    double minDelay, maxDelay;
  };
  for (const Case c : {Case{false, 2, 4, 7}, Case{true, 3, 2, 4}}) {
    SCOPED_TRACE(c.centauri);
    const Game g = builtSector(0x600du, 12, c.centauri);
    EXPECT_EQ(maxVehicles(g), static_cast<int>(c.onField));
    ASSERT_EQ(g.foes.size(), c.onField);
    EXPECT_EQ(g.reserve, g.sectorTotal - static_cast<int>(c.onField));
    EXPECT_EQ(g.reinforcementUntil, 0);
    EXPECT_GE(g.nextReinforcement, c.minDelay);
    EXPECT_LT(g.nextReinforcement, c.maxDelay);
    for (const Foe& f : g.foes) {
      const VehicleClass& cls = classFor(f.cls);
      EXPECT_EQ(f.r, cls.r);
      EXPECT_EQ(f.hp, cls.hp);
      EXPECT_GE(f.cool, 9);
      EXPECT_LT(f.cool, 15);
      EXPECT_FALSE(f.parts.empty());
      const double d = std::hypot(f.x, f.z);
      EXPECT_GE(d, 45);
      EXPECT_LT(d, 115);
      EXPECT_EQ(c.centauri || f.cls < ORDINARY_CLASSES, true) << cls.key;
    }
    // The opening Centauri arrivals 1 and 3 are walkers.
    if (c.centauri) {
      EXPECT_EQ(std::string(classFor(g.foes[0].cls).shape), "walker");
      EXPECT_EQ(std::string(classFor(g.foes[2].cls).shape), "walker");
    }
  }
}

TEST(Spawn, GivesEveryPropAndVehicleItsOwnId) {
  const Game g = builtSector(0x1du, 3, false);
  std::set<uint32_t> ids;
  for (const Prop& o : g.props) EXPECT_TRUE(ids.insert(o.id).second);
  for (const Foe& f : g.foes) EXPECT_TRUE(ids.insert(f.id).second);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(Reinforcements, ArriveOnlyIntoAFreeSlotOnceTheirTimeHasCome) {
  Game g = builtSector(0x5151u, 2, false);
  const int reserve = g.reserve;
  ASSERT_GT(reserve, 0);

  g.clock = g.nextReinforcement + 10;
  updateReinforcements(g);  // field full
  EXPECT_EQ(g.foes.size(), 2u);

  g.foes.pop_back();
  g.nextReinforcement = g.clock + 5;
  updateReinforcements(g);  // slot free, but not yet time
  EXPECT_EQ(g.foes.size(), 1u);

  g.clock += 5;
  updateReinforcements(g);
  ASSERT_EQ(g.foes.size(), 2u);
  EXPECT_EQ(g.reserve, reserve - 1);
  EXPECT_EQ(g.foes.back().spawned, g.clock);
  EXPECT_EQ(g.reinforcementUntil, g.clock + 3);
  EXPECT_GE(g.nextReinforcement, g.clock + 4);
  EXPECT_LT(g.nextReinforcement, g.clock + 7);
}

TEST(Reinforcements, RetryASecondLaterWhenNoPlaceIsFree) {
  Game g = builtSector(0x5151u, 2, false);
  g.foes.clear();
  Prop wall;
  wall.type = PropType::Rock;
  wall.r = 1000;  // covers every arrival point
  g.props.push_back(wall);
  g.clock = g.nextReinforcement;
  const int reserve = g.reserve;
  updateReinforcements(g);
  EXPECT_TRUE(g.foes.empty());
  EXPECT_EQ(g.reserve, reserve);
  EXPECT_EQ(g.nextReinforcement, g.clock + 1);
}

TEST(Reinforcements, NothingArrivesFromAnEmptyReserve) {
  Game g = builtSector(0x5151u, 2, false);
  g.foes.clear();
  g.reserve = 0;
  g.clock = g.nextReinforcement;
  EXPECT_FALSE(spawnVehicle(g));
  updateReinforcements(g);
  EXPECT_TRUE(g.foes.empty());
}

}  // namespace
}  // namespace game

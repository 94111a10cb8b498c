/*
 * Checks which vehicles a newly built world puts on the field and how later ones are let in from
 * the sector's reserve. Every test builds a real world with makeWorld from a fixed campaign seed
 * and level, then reads the sector state or edits it directly. The reinforcement tests play no
 * frames: they set run.clock by hand, often relative to nextReinforcement, and then call
 * updateReinforcements, so the clock has to be in place before that call.
 */
#include "combat/vehicles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "game/props.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"
#include "world/terrain.h"

namespace game {
namespace {

// The seed, level and premium flag go in before makeWorld, because the sector is built from them.
// Levels count from zero, so level 12 is the thirteenth sector.
Game builtSector(uint32_t seed, int level, bool centauri) {
  Game g;
  g.page.campaignSeed = seed;
  g.run.level = level;
  g.run.premium = centauri;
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
    ASSERT_EQ(g.sector.foes.size(), c.onField);
    // Vehicles placed at the start are taken out of the sector's total, so the reserve holds only
    // those still to come.
    EXPECT_EQ(g.sector.reserve, g.sector.sectorTotal - static_cast<int>(c.onField));
    EXPECT_EQ(g.sector.reinforcementUntil, 0);
    // The delays are compared as absolute clock times, counted from zero.
    EXPECT_GE(g.sector.nextReinforcement, c.minDelay);
    EXPECT_LT(g.sector.nextReinforcement, c.maxDelay);
    for (const Foe& f : g.sector.foes) {
      const VehicleClass& cls = classFor(f.cls);
      EXPECT_EQ(f.r, cls.r);
      EXPECT_EQ(f.hp, cls.hp);
      EXPECT_GE(f.cool, 9);
      EXPECT_LT(f.cool, 15);
      EXPECT_FALSE(f.parts.empty());
      const double d = std::hypot(f.x, f.z);
      EXPECT_GE(d, 45);
      EXPECT_LT(d, 115);
      // This only binds ordinary sectors, which must hold ordinary classes alone; a Centauri
      // sector passes with any class.
      EXPECT_EQ(c.centauri || ordinaryClass(f.cls), true) << cls.key;
    }
    // The opening Centauri arrivals 1 and 3 are walkers.
    if (c.centauri) {
      EXPECT_EQ(classFor(g.sector.foes[0].cls).shape, VehicleShape::Walker);
      EXPECT_EQ(classFor(g.sector.foes[2].cls).shape, VehicleShape::Walker);
    }
  }
}

// The first vehicles and the beacons come from the sector's own stream, so the
// play-time source (drawn on by everything during play) cannot change them.
TEST(Spawn, TheSameSectorBuiltTwiceHasTheSameVehiclesAndBeacons) {
  // The text keeps list order and six decimals of each number, so a reordering shows up but a
  // smaller drift does not.
  const auto describe = [](const Game& g) {
    std::string out;
    for (const Foe& f : g.sector.foes)
      out += std::string(classFor(f.cls).key) + " " + std::to_string(f.x) + " " +
             std::to_string(f.z) + " " + std::to_string(f.a) + " " + std::to_string(f.cool) + "\n";
    for (const Prop& o : g.sector.props)
      if (o.type == PropType::Target)
        out += "beacon " + std::to_string(o.x) + " " + std::to_string(o.z) + "\n";
    return out;
  };
  Game g;
  g.page.campaignSeed = 0xC0FFEEu;
  g.run.level = 41;
  makeWorld(g);
  const std::string first = describe(g);
  for (int i = 0; i < 17; ++i) g.page.playRng.next();
  // Rebuilding in the same Game also shows that makeWorld replaces the old vehicles and beacons;
  // if it added to them, the text would grow.
  makeWorld(g);
  EXPECT_EQ(describe(g), first);
  // Without this, a sector with no beacons at all would still compare equal.
  EXPECT_NE(first.find("beacon"), std::string::npos);
}

TEST(Spawn, GivesEveryPropAndVehicleItsOwnId) {
  const Game g = builtSector(0x1du, 3, false);
  // One set serves both lists, so an id shared by a prop and a vehicle fails too.
  std::set<uint32_t> ids;
  for (const Prop& o : g.sector.props) EXPECT_TRUE(ids.insert(o.id).second);
  for (const Foe& f : g.sector.foes) EXPECT_TRUE(ids.insert(f.id).second);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(Reinforcements, ArriveOnlyIntoAFreeSlotOnceTheirTimeHasCome) {
  Game g = builtSector(0x5151u, 2, false);
  const int reserve = g.sector.reserve;
  ASSERT_GT(reserve, 0);

  // Well past the due time, so only the full field can hold the arrival back.
  g.run.clock = g.sector.nextReinforcement + 10;
  updateReinforcements(g);  // field full
  EXPECT_EQ(g.sector.foes.size(), 2u);

  g.sector.foes.pop_back();
  g.sector.nextReinforcement = g.run.clock + 5;
  updateReinforcements(g);  // slot free, but not yet time
  EXPECT_EQ(g.sector.foes.size(), 1u);

  // The clock now equals nextReinforcement exactly: the due time itself already counts.
  g.run.clock += 5;
  updateReinforcements(g);
  ASSERT_EQ(g.sector.foes.size(), 2u);
  EXPECT_EQ(g.sector.reserve, reserve - 1);
  EXPECT_EQ(g.sector.foes.back().spawned, g.run.clock);
  EXPECT_EQ(g.sector.reinforcementUntil, g.run.clock + 3);
  EXPECT_GE(g.sector.nextReinforcement, g.run.clock + 4);
  EXPECT_LT(g.sector.nextReinforcement, g.run.clock + 7);
}

TEST(Reinforcements, RetryASecondLaterWhenNoPlaceIsFree) {
  Game g = builtSector(0x5151u, 2, false);
  g.sector.foes.clear();
  Prop wall;
  wall.type = PropType::Rock;
  wall.r = 1000;  // covers every arrival point
  addProp(g.sector, wall);
  g.run.clock = g.sector.nextReinforcement;
  const int reserve = g.sector.reserve;
  updateReinforcements(g);
  EXPECT_TRUE(g.sector.foes.empty());
  // A failed placement must not use up a vehicle; only the next attempt moves, by one second.
  EXPECT_EQ(g.sector.reserve, reserve);
  EXPECT_EQ(g.sector.nextReinforcement, g.run.clock + 1);
}

TEST(Reinforcements, NothingArrivesFromAnEmptyReserve) {
  Game g = builtSector(0x5151u, 2, false);
  g.sector.foes.clear();
  g.sector.reserve = 0;
  g.run.clock = g.sector.nextReinforcement;
  // spawnVehicle refuses an empty reserve by itself, even with the whole field free.
  EXPECT_FALSE(spawnVehicle(g));
  updateReinforcements(g);
  EXPECT_TRUE(g.sector.foes.empty());
}

}  // namespace
}  // namespace game

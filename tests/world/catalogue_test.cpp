#include <gtest/gtest.h>

#include <set>

#include "game/game.h"
#include "world/worlds.h"

namespace game {
namespace {

TEST(LevelWorld, VisitsEveryPlanetThenEveryOtherWorldOnce) {
  for (uint32_t seed : {0u, 1u, 0xDEADBEEFu, 123456789u}) {
    std::set<std::string> planets, others;
    for (int i = 0; i < 8; ++i) planets.insert(levelWorld(seed, i).name);
    for (int i = 8; i < 17; ++i) others.insert(levelWorld(seed, i).name);
    EXPECT_EQ(planets.size(), 8u) << seed;
    EXPECT_EQ(others.size(), 9u) << seed;
    for (const auto& w : catalogue()) {
      const bool isPlanet = w.parent.empty();
      EXPECT_EQ(isPlanet ? planets.count(w.name) : others.count(w.name), 1u) << w.name;
    }
  }
}

TEST(LevelWorld, ScalesCountsWithinTheirRanges) {
  for (uint32_t seed : {7u, 99u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 1000; i += 7) {
      const World w = levelWorld(seed, i);
      EXPECT_GE(w.ridges, 3);
      EXPECT_TRUE(w.turrets >= 3 && w.turrets <= 6);
      EXPECT_TRUE(w.covers >= 10 && w.covers <= 19);
      const int base = 6 + std::min(14, i / 6);
      EXPECT_TRUE(w.vehicles >= base && w.vehicles <= base + 3) << i;
      if (w.gas) {
        EXPECT_EQ(w.craters, 0);
      }
    }
    for (int i : {84, 85, 500, 999}) {
      const World w = levelWorld(seed, i);
      EXPECT_TRUE(w.vehicles >= 20 && w.vehicles <= 23) << i;
    }
  }
}

TEST(LevelWorld, DependsOnlyOnTheSeedAndIndex) {
  const World a = levelWorld(555, 40), b = levelWorld(555, 40);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.rocks, b.rocks);
  EXPECT_EQ(a.relief, b.relief);
  EXPECT_EQ(a.vehicles, b.vehicles);
}

TEST(Physics, TankGravityHasAFloorOnLightWorlds) {
  Game g;
  EXPECT_DOUBLE_EQ(tankGravity(g), 9.81);  // no sector yet: Earth
  g.hasTerrain = true;
  g.terrain.world.name = "JUPITER";
  EXPECT_DOUBLE_EQ(tankGravity(g), 9.81 * 1.35);
  g.terrain.world.name = "ENCELADUS";
  EXPECT_DOUBLE_EQ(tankGravity(g), 2.6);
  g.terrain.world.name = "NOWHERE";
  EXPECT_DOUBLE_EQ(phys(g).drive, 1);
}

TEST(MixColor, BlendsChannelsAndWritesLowerCaseHex) {
  EXPECT_EQ(mixColor("#ABCDEF", "#000000", 0), "#abcdef");
  EXPECT_EQ(mixColor("#000000", "#FFFFFF", 1), "#ffffff");
  EXPECT_EQ(mixColor("#000000", "#ffffff", .5), "#808080");  // 127.5 rounds up
  EXPECT_EQ(mixColor("#102030", "#304050", .25), "#182838");
}

TEST(WorldInks, TintTheSkyAndGroundByTheSectorsWorld) {
  Game g;
  EXPECT_EQ(skyInk(g), mixColor("#020b07", "#67a87d", .055));
  g.hasTerrain = true;
  g.terrain.world.name = "MARS";
  EXPECT_EQ(groundInk(g), mixColor("#05170b", "#ba6658", .025));
  EXPECT_EQ(ridgeInk(g, 2), mixColor("#307b43", "#ba6658", .12));
  EXPECT_EQ(groundFeatureInk(g, ""), mixColor("#65bd78", "#ba6658", .22));
}

}  // namespace
}  // namespace game

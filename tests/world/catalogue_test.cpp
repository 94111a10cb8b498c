/*
 * Pins down how a campaign seed and a sector index become a world, how that world sets tank
 * gravity and the inks, and how colours are mixed and printed. The LevelWorld tests call
 * levelWorld directly, with no Game at all. The gravity and ink tests fill in a bare Game by hand
 * instead, where sector.built decides whether the terrain's world or a default applies.
 */
#include <gtest/gtest.h>

#include <cmath>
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
      // A world without a parent body counts as a planet. Together with the set sizes this checks
      // both halves of the tour: no name repeats, and each catalogue entry turns up in its own
      // half.
      const bool isPlanet = w.parent == ParentBody::None;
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
    // Vehicles gain one per six sectors up to a cap: 83 / 6 is 13 and gives a base of 19, 84 / 6
    // is 14 and gives 20, and the base stays there.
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
  g.sector.built = true;
  g.sector.terrain.world = worldFor(WorldId::Jupiter);
  EXPECT_DOUBLE_EQ(tankGravity(g), 9.81 * 1.35);
  g.sector.terrain.world = worldFor(WorldId::Enceladus);
  EXPECT_DOUBLE_EQ(tankGravity(g), 2.6);
  g.sector.terrain.world = worldFor(WorldId::Centauri);
  EXPECT_DOUBLE_EQ(phys(g).drive, 1.04);
}

TEST(Catalogue, ListsEachWorldAtItsOwnId) {
  // The enum value doubles as the position in the catalogue, so a world added or moved must keep
  // both in step.
  for (std::size_t i = 0; i < catalogue().size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(catalogue()[i].id), i) << catalogue()[i].name;
  EXPECT_EQ(worldFor(WorldId::Centauri).name, "CENTAURI");
}

TEST(MixColor, BlendsChannelsAndWritesLowerCaseHex) {
  const struct {
    Color a, b;
    // t is the weight of b. At .25 the channels 0x10 and 0x30 give 16 + 32 * .25 = 24, or 0x18. A
    // NaN weight gives all of b.
    double t;
    const char* css;
  } table[] = {
      {hex(0xABCDEF), hex(0x000000), 0, "#abcdef"},
      {hex(0x000000), hex(0xFFFFFF), 1, "#ffffff"},
      {hex(0x000000), hex(0xffffff), .5, "#808080"},  // 127.5 rounds up
      {hex(0x102030), hex(0x304050), .25, "#182838"},
      // Any colour form mixes by its channels; the result is always opaque.
      {rgba(255, 0, 0, .25), hexAlpha(0x0000ff, 0x80), .5, "#800080"},
      // A factor out of range or not a number stays within the channels.
      {hex(0x000000), hex(0xffffff), 7, "#ffffff"},
      {hex(0x000000), hex(0xffffff), -1, "#000000"},
      {hex(0x102030), hex(0xffffff), NAN, "#ffffff"},
  };
  for (const auto& c : table) EXPECT_EQ(cssColor(mixColor(c.a, c.b, c.t)), c.css) << c.css;
}

TEST(CssColor, WritesEachFormAsTheCanvasReadsIt) {
  EXPECT_EQ(cssColor(hex(0x0a0b0c)), "#0a0b0c");
  EXPECT_EQ(cssColor(hexAlpha(0x010804, 0xcc)), "#010804cc");
  EXPECT_EQ(cssColor(rgba(130, 255, 130, .6 * .5)), "rgba(130,255,130,0.300)");
  // Channels clamp to 0..255 and alpha to 0..1. The NaN alpha below becomes 0, unlike a NaN mixing
  // weight, which acts as 1.
  EXPECT_EQ(cssColor(rgba(300, -4, 9, 2)), "rgba(255,0,9,1.000)");
  EXPECT_EQ(cssColor(rgba(1, 2, 3, NAN)), "rgba(1,2,3,0.000)");
  // Halves round away from zero, as the browser prints them.
  EXPECT_EQ(cssColor(rgba(0, 0, 0, .0625)), "rgba(0,0,0,0.063)");
}

TEST(WorldInks, TintTheSkyAndGroundByTheSectorsWorld) {
  Game g;
  EXPECT_EQ(skyInk(g), mixColor(hex(0x020b07), hex(0x67a87d), .055));
  // The flag switches the inks from the default tint above to the world's own colour.
  g.sector.built = true;
  g.sector.terrain.world = worldFor(WorldId::Mars);
  EXPECT_EQ(groundInk(g), mixColor(hex(0x05170b), hex(0xba6658), .025));
  EXPECT_EQ(ridgeInk(g, 2), mixColor(hex(0x307b43), hex(0xba6658), .12));
  EXPECT_EQ(groundFeatureInk(hex(0x94c072)), mixColor(hex(0x65bd78), hex(0x94c072), .22));
}

}  // namespace
}  // namespace game

/*
 * Checks that makeWorld builds a whole sector from the campaign seed, the level and the Centauri
 * flag alone, and that what it builds obeys the placement and count rules. Most tests go through
 * build and then read the finished sector, while the start hill test calls makeTerrainHills on a
 * nearly empty Game. Repeatability is judged by comparing layout digests and a Snapshot of raw
 * fields. Since the layout comes from a seeded stream, the order of draws matters as much as their
 * number: one extra draw shifts those that follow it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {
namespace {

// Sets the three layout inputs and rebuilds in place. The rest of the Game is left as the caller
// had it, which lets tests check that leftovers do not leak into the new sector.
void build(Game& g, uint32_t seed, int level, bool centauri) {
  g.page.campaignSeed = seed;
  g.run.level = level;
  g.run.premium = centauri;
  makeWorld(g);
}

// A few raw fields beside the digest, so a digest that missed a field would
// still be caught here.
struct Snapshot {
  std::string digest;
  double firstRockX, firstRockZ, firstTargetX;
  std::size_t firstRockVertices, firstFoeParts;
  VehicleKind firstFoeClass;
  double firstHillX, firstCoverPhase, firstStar, lastSkyline;
};

Snapshot snapshot(const Game& g) {
  // Starts at all zeros because the loop below takes 0 to mean not found yet.
  Snapshot s{};
  s.digest = layoutDigest(g);
  // at() throws on an empty list, so a sector without props fails the test instead of reading past
  // the end.
  s.firstRockX = g.sector.props.at(0).x;
  s.firstRockZ = g.sector.props.at(0).z;
  s.firstRockVertices = g.sector.props.at(0).model->v.size();
  for (const Prop& o : g.sector.props) {
    // Takes the first cover whose phase is not 0; without one the field stays 0. Both snapshots
    // follow the same rule, so they remain comparable.
    if (o.type == PropType::Cover && s.firstCoverPhase == 0) s.firstCoverPhase = o.phase;
    if (o.type == PropType::Target && s.firstTargetX == 0) s.firstTargetX = o.x;
  }
  s.firstFoeClass = g.sector.foes.at(0).cls;
  s.firstFoeParts = g.sector.foes.at(0).parts.size();
  s.firstHillX = g.sector.terrain.hills.at(0).x;
  s.firstStar = g.sector.stars.at(0).azimuth;
  s.lastSkyline = g.sector.ridges[2].back();
  return s;
}

// Doubles are compared exactly, with no tolerance: a rebuild must repeat the same arithmetic on
// the same draws, not just come close.
void expectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.digest, b.digest);
  EXPECT_EQ(a.firstRockX, b.firstRockX);
  EXPECT_EQ(a.firstRockZ, b.firstRockZ);
  EXPECT_EQ(a.firstRockVertices, b.firstRockVertices);
  EXPECT_EQ(a.firstTargetX, b.firstTargetX);
  EXPECT_EQ(a.firstFoeClass, b.firstFoeClass);
  EXPECT_EQ(a.firstFoeParts, b.firstFoeParts);
  EXPECT_EQ(a.firstHillX, b.firstHillX);
  EXPECT_EQ(a.firstCoverPhase, b.firstCoverPhase);
  EXPECT_EQ(a.firstStar, b.firstStar);
  EXPECT_EQ(a.lastSkyline, b.lastSkyline);
}

struct SectorCase {
  uint32_t seed;
  int level;
  bool centauri;
};

// Levels count from 0, so these run from the first sector to the last, 999, with one Centauri
// sector among them. The hill test below uses the same cases.
const SectorCase SECTORS[] = {
    {0x12345678u, 0, false}, {0xdeadbeefu, 5, false},   {7u, 13, false},
    {0x00c0ffeeu, 40, true}, {0xffffffffu, 999, false},
};

TEST(MakeWorld, SameSeedLevelAndFlagRebuildIdenticallyAfterOtherWork) {
  for (const SectorCase& c : SECTORS) {
    SCOPED_TRACE(::testing::Message() << c.seed << " level " << c.level << " " << c.centauri);
    Game g;
    build(g, c.seed, c.level, c.centauri);
    const Snapshot first = snapshot(g);

    // The modulo keeps level 999 from stepping past the last sector.
    build(g, c.seed, (c.level + 1) % TOTAL_LEVELS, !c.centauri);
    // Shows that the sector really was replaced; otherwise the matching rebuild below would prove
    // nothing.
    EXPECT_NE(layoutDigest(g), first.digest);
    for (int i = 0; i < 50; ++i) random(g);  // play-time draws in between
    // makeWorld counts hazard times from this clock, so a digest holding them as absolute times
    // would differ after the rebuild.
    g.run.clock = 123.4;

    build(g, c.seed, c.level, c.centauri);
    expectSame(first, snapshot(g));
    EXPECT_EQ(layoutDigestFor(c.seed, c.level, c.centauri), first.digest);
  }
}

TEST(MakeWorld, CentauriFlagAndSeedEachChangeTheLayout) {
  const std::string base = layoutDigestFor(99, 3, false);
  EXPECT_NE(layoutDigestFor(99, 3, true), base);
  // Each of the two checks changes one input from the base, so neither input can hide behind the
  // other.
  EXPECT_NE(layoutDigestFor(100, 3, false), base);
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(LayoutDigest, SeesAMillimetreMoveOfOneObject) {
  Game g;
  build(g, 42, 2, false);
  const std::string before = layoutDigest(g);
  // Uses the last prop, and the last hill below, so a digest that stopped short of the end of
  // either list would be caught.
  g.sector.props.back().x += .001;
  EXPECT_NE(layoutDigest(g), before);
  g.sector.props.back().x -= .001;
  g.sector.terrain.hills.back().h += .001;
  EXPECT_NE(layoutDigest(g), before);
}

TEST(MakeWorld, TargetBeaconsGrowFromThreeToSix) {
  const int expected[] = {3, 4, 5, 6, 6, 6};
  for (int level = 0; level < 6; ++level) {
    Game g;
    // The sixth pass stands for level 500 and shows that the count stays at six far into the
    // campaign.
    build(g, 0xabcdef01u, level == 5 ? 500 : level, false);
    int targets = 0;
    for (const Prop& o : g.sector.props)
      if (o.type == PropType::Target) {
        ++targets;
        EXPECT_EQ(o.r, 1.5);
      }
    EXPECT_EQ(targets, expected[level]) << "level " << level;
  }
}

TEST(MakeWorld, DrawsHazardTimesThenStarsFromTheLayoutStream) {
  Game g;
  g.run.clock = 10;
  build(g, 0x5eed5eedu, 21, false);
  // Replays the layout stream beside the finished sector. Each line below takes its draws in the
  // order makeWorld does, so these checks cannot be reordered, and a new draw placed ahead of them
  // in makeWorld would change every value here.
  Mulberry32 layout = seeded(layoutSeed(0x5eed5eedu, 21));
  // Clock plus a fixed wait plus a random share: 10 + 16 + 0..12 puts the first meteor between 26
  // and 38.
  EXPECT_DOUBLE_EQ(g.sector.meteorDue, 10 + 16 + layout.next() * 12);
  EXPECT_DOUBLE_EQ(g.sector.ufoDue, 10 + 8 + layout.next() * 7);
  EXPECT_DOUBLE_EQ(g.sector.landerDue, 10 + 24 + layout.next() * 18);
  ASSERT_EQ(g.sector.stars.size(), 115u);
  EXPECT_DOUBLE_EQ(g.sector.stars[0].azimuth, layout.next() * TAU);
  EXPECT_DOUBLE_EQ(g.sector.stars[0].height, .02 + layout.next() * .41);
  // The stream is gone from the page once the build ends, so play cannot go on drawing from it.
  EXPECT_FALSE(g.page.generationRng.has_value());
}

TEST(MakeWorld, StartsThePlayerAndBannerAfresh) {
  Game g;
  // Leaves the player in mid-run state, so the checks below see a real reset and not just default
  // values.
  g.sector.p.x = 50;
  g.sector.p.a = 2;
  g.sector.p.ammo = 0;
  g.sector.p.airborne = true;
  g.sector.p.lastJumpHill = 3;
  g.run.clock = 7;
  build(g, 1, 0, false);
  EXPECT_EQ(g.sector.p.x, 0);
  EXPECT_EQ(g.sector.p.z, 0);
  EXPECT_EQ(g.sector.p.a, 0);
  EXPECT_EQ(g.sector.p.ammo, 5);
  EXPECT_FALSE(g.sector.p.airborne);
  EXPECT_EQ(g.sector.p.lastJumpHill, -1);
  EXPECT_EQ(g.sector.ufoLine.text, "SECTOR 1 / 1000 • " + g.sector.terrain.world.name);
  // The banner lasts 5 s from the build: clock 7 + 5 = 12.
  EXPECT_EQ(g.sector.ufoLine.until, 12);
  EXPECT_EQ(g.sector.terrain.name,
            g.sector.terrain.world.name + " • " + g.sector.terrain.world.zone);
}

TEST(MakeWorld, CountsFollowTheWorldRecord) {
  Game g;
  build(g, 0x31337u, 9, false);
  const World& w = g.sector.terrain.world;
  int rocks = 0, turrets = 0;
  for (const Prop& o : g.sector.props) {
    // Rocks and cubes share the world's rock count, as a cube is the same obstacle in another
    // shape. Each comparison adds 0 or 1.
    rocks += o.type == PropType::Rock || o.type == PropType::Cube;
    turrets += o.type == PropType::Turret;
  }
  EXPECT_EQ(rocks, w.rocks);
  EXPECT_EQ(turrets, w.turrets);
  EXPECT_EQ(static_cast<int>(g.sector.terrain.features.size()), w.features);
  EXPECT_EQ(static_cast<int>(g.sector.terrain.craters.size()), w.craters);
  EXPECT_EQ(static_cast<int>(g.sector.terrain.ridges.size()), w.ridges);
  EXPECT_EQ(g.sector.sectorTotal, w.vehicles);
  // The sector's vehicles are split between those already on the field and those held back;
  // together they must make up the full count.
  EXPECT_EQ(g.sector.reserve + static_cast<int>(g.sector.foes.size()), w.vehicles);
  // These are the skyline layers, not the terrain ridges counted above.
  for (const auto& layer : g.sector.ridges) EXPECT_EQ(layer.size(), 180u);
  EXPECT_EQ(g.sector.planets.size(), 4u);
}

// Searches the first sectors of a seed for one on the named world.
int levelOn(uint32_t seed, const std::string& name) {
  // The first 17 sectors visit each catalogue world once, so this range is enough. Callers pass
  // the result straight to build, so the name must match the catalogue's spelling exactly.
  for (int i = 0; i < 17; ++i)
    if (levelWorld(seed, i).name == name) return i;
  return -1;
}

TEST(MakeWorld, ObstacleShapeAndFeaturePoolFollowTheWorld) {
  const uint32_t seed = 0x2468aceu;
  struct Case {
    const char* world;
    bool cubes;
  };
  for (const Case c : {Case{"JUPITER", true}, Case{"SATURN", true}, Case{"VENUS", false},
                       Case{"URANUS", false}, Case{"PLUTO", false}}) {
    SCOPED_TRACE(c.world);
    Game g;
    build(g, seed, levelOn(seed, c.world), false);
    int cubes = 0;
    for (const Prop& o : g.sector.props) cubes += o.type == PropType::Cube;
    // Compares both ways: cube worlds must have at least one cube, the others none.
    EXPECT_EQ(cubes > 0, c.cubes);
    const std::vector<FeatureKind> pool = featurePoolFor(g.sector.terrain.world);
    for (const Feature& f : g.sector.terrain.features) {
      EXPECT_NE(std::find(pool.begin(), pool.end(), f.type), pool.end()) << featureKindName(f.type);
      EXPECT_EQ(f.col, g.sector.terrain.world.featureColor);
    }
  }
}

TEST(FeaturePool, WorldsWithoutAPoolUseTheirOwnFeature) {
  EXPECT_EQ(featurePoolFor(centauriWorld()), std::vector<FeatureKind>{FeatureKind::Crystal});
  EXPECT_EQ(featurePoolFor(worldFor(WorldId::Io)), std::vector<FeatureKind>{FeatureKind::Spire});
  const std::vector<FeatureKind> pool = featurePoolFor(worldFor(WorldId::Mercury));
  // Slab is listed twice and the duplicate must survive, so the pool cannot be turned into a set.
  EXPECT_EQ(std::count(pool.begin(), pool.end(), FeatureKind::Slab), 2);
}

TEST(MakeWorld, LeadSkyBodyIsSaturnsRingsOrTheParentBody) {
  const uint32_t seed = 0x777u;
  Game saturn;
  build(saturn, seed, levelOn(seed, "SATURN"), false);
  const SkyBody& ringed = saturn.sector.planets[0];
  EXPECT_TRUE(ringed.rings);
  EXPECT_EQ(ringed.distance, 2200);
  EXPECT_EQ(ringed.color, hex(0x8fd59d));
  EXPECT_GE(ringed.r, .118);

  Game titan;
  build(titan, seed, levelOn(seed, "TITAN"), false);
  const SkyBody& parent = titan.sector.planets[0];
  EXPECT_TRUE(parent.parent);
  EXPECT_TRUE(parent.rings);  // Titan hangs under Saturn
  EXPECT_FALSE(parent.moon);
  // Size and colour come straight from the world record, so they match exactly.
  EXPECT_EQ(parent.r, titan.sector.terrain.world.parentRadius);
  EXPECT_EQ(parent.color, titan.sector.terrain.world.parentColor);
  // The second body's bearing fixes the parent's: the difference lies within .2 of .20 - PI / 2,
  // so roughly from -1.57 to -1.17 radians.
  EXPECT_NEAR(parent.a - titan.sector.planets[1].a, .20 - PI / 2, .2 + 1e-12);
}

TEST(MakeWorld, LandmarksFollowTheWorld) {
  const uint32_t seed = 0x1010u;
  Game io;
  build(io, seed, levelOn(seed, "IO"), false);
  Game europa;
  build(europa, seed, levelOn(seed, "EUROPA"), false);
  // Callisto is the control case, with neither landmark.
  Game callisto;
  build(callisto, seed, levelOn(seed, "CALLISTO"), false);
  auto has = [](const Game& g, SpecialKind type) {
    for (const Special& s : g.sector.terrain.specials)
      if (s.type == type) return true;
    return false;
  };
  EXPECT_TRUE(has(io, SpecialKind::Volcano));
  EXPECT_FALSE(has(europa, SpecialKind::Volcano));
  EXPECT_TRUE(has(europa, SpecialKind::Geyser));
  EXPECT_FALSE(has(callisto, SpecialKind::Volcano));
  EXPECT_FALSE(has(callisto, SpecialKind::Geyser));
}

TEST(MakeWorld, HillsKeepClearOfTheStartOfEachOtherAndOfTheField) {
  for (const SectorCase& c : SECTORS) {
    Game g;
    build(g, c.seed, c.level, c.centauri);
    const auto& hills = g.sector.terrain.hills;
    // Without a hill the loops below would pass without checking anything.
    ASSERT_FALSE(hills.empty());
    EXPECT_LE(hills.size(), 24u);
    for (std::size_t i = 0; i < hills.size(); ++i) {
      const Hill& a = hills[i];
      EXPECT_GE(std::hypot(a.x, a.z), a.r + 8);
      // The whole hill must fit inside the 190 m bound, not just its centre: a radius of 10.8
      // leaves 179.2 for the centre.
      EXPECT_LE(std::fabs(a.x), 190 - a.r);
      EXPECT_LE(std::fabs(a.z), 190 - a.r);
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(std::hypot(a.x - hills[j].x, a.z - hills[j].z), a.r + hills[j].r + 4);
      // Small props count as at least 3.5 m wide in radius. A target of 1.5 beside a hill of 10.8
      // thus needs 10.8 + 3.5 + 2 = 16.3 m between centres.
      for (const Prop& o : g.sector.props)
        EXPECT_GE(std::hypot(a.x - o.x, a.z - o.z), a.r + std::fmax(3.5, o.r) + 2);
    }
  }
}

TEST(MakeWorld, StartHillSitsAheadWhenTheWayIsClear) {
  Game g;
  g.page.campaignSeed = 5;
  g.sector.terrain = Terrain{};
  makeTerrainHills(g);  // nothing placed: the first try, straight ahead, fits
  ASSERT_FALSE(g.sector.terrain.hills.empty());
  EXPECT_DOUBLE_EQ(g.sector.terrain.hills[0].x, 0);
  EXPECT_DOUBLE_EQ(g.sector.terrain.hills[0].z, 28);
  EXPECT_DOUBLE_EQ(g.sector.terrain.hills[0].r, 10.8);

  // Clears the hills of the first run, which would otherwise stand in the way of the second.
  g.sector.terrain = Terrain{};
  Prop rock;
  rock.x = -9;
  rock.z = 27;
  rock.r = 2;
  setProps(g.sector, {rock});
  makeTerrainHills(g);  // blocked ahead: the first swing is to the right
  ASSERT_FALSE(g.sector.terrain.hills.empty());
  // The rock is about 9.1 m from the straight-ahead spot, short of the 16.3 m needed. Swinging .34
  // radians right puts the hill near (9.3, 26.4), about 18.3 m away, so it fits; a swing to the
  // left would land almost on the rock.
  EXPECT_NEAR(g.sector.terrain.hills[0].x, 28 * std::sin(.34), 1e-12);
}

}  // namespace
}  // namespace game

/*
 * Checks planet weather, ground marks and sky bodies by drawing them into a fresh DrawList, or
 * through a segment callback, and reading back what was recorded. The weather tests count commands
 * of one kind, the ground test compares sets of segments, and the sky test compares the raw words
 * of whole lists. Time, position and seed are passed in as arguments, so an expectation can name
 * an exact moment or place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "draw_list_reader.h"
#include "game/world_types.h"
#include "render/sky.h"
#include "render/weather_fx.h"
#include "world/weather.h"
#include "world/worlds.h"

namespace game {
namespace {

int count(const DrawList& d, DrawOp op) {
  int n = 0;
  for (const drawlist::Command& c : drawlist::commands(d)) n += c.op == op;
  return n;
}

TEST(Weather, AirParticlesByWorldAndStorm) {
  struct Case {
    WorldId world;
    double t;
    int strokes;  // particle strokes, haze excluded
  };
  // Taken at t = 3, the same time as Earth's row in the table, because the expected stroke count
  // there is 85 scaled by this strength; change both together.
  const double earthStorm = planetStorm(WorldId::Earth, 3);
  const Case table[] = {
      {WorldId::Neptune, 5, 94},
      {WorldId::Saturn, 5, 25},
      {WorldId::Earth, 3, static_cast<int>(std::floor(85 * earthStorm))},
      {WorldId::Moon, 5, 0},
  };
  for (const Case& c : table) {
    DrawList d;
    // A horizon at the very top keeps every particle, Mercury's and Mars's included.
    planetAirFX(d, worldFor(c.world), 1280, 720, 0, 0, c.t);
    EXPECT_EQ(count(d, DrawOp::MoveTo), c.strokes) << static_cast<int>(c.world);
  }
  EXPECT_NEAR(planetStorm(WorldId::Earth, 0), .1605, 5e-4);
  for (double t = 0; t < 60; t += .7) {
    const double s = planetStorm(WorldId::Neptune, t);
    EXPECT_TRUE(s >= .68 && s <= 1) << t;
  }
}

TEST(Weather, LightningStrikesOnlyInsideItsWindow) {
  const World& neptune = worldFor(WorldId::Neptune);
  // Gives -1 when no flash is active, which keeps a quiet sky apart from a flash that draws no
  // strokes: that would give 0 and fail the first check below.
  const auto bolts = [&](const World& w, double t) {
    DrawList d;
    planetSkyFX(d, w, 1280, 720, 345, 0, t);
    return planetLightning(w.id, t) > 0 ? count(d, DrawOp::Stroke) : -1;
  };
  // Neptune strikes 0.51 of a period in: t = 8.8 × 0.49 ≈ 4.31 s.
  EXPECT_GT(bolts(neptune, 4.4), 0);
  EXPECT_EQ(bolts(neptune, 4.31 + .5), -1) << "a flash lasts under half a second";
  for (double t = 0; t < 40; t += .05) {
    EXPECT_EQ(planetLightning(WorldId::Moon, t), 0);
    // At or below a storm strength of .52 Earth must show no lightning at all. Above it nothing is
    // asserted, so the test does not demand a strike there.
    if (planetStorm(WorldId::Earth, t) <= .52) {
      EXPECT_EQ(planetLightning(WorldId::Earth, t), 0) << t;
    }
  }
}

TEST(Weather, GroundMarksStayPutAcrossACellBoundary) {
  for (const WorldId id : {WorldId::Earth, WorldId::Titan, WorldId::Europa}) {
    using Seg = std::tuple<long, long, long, long>;
    // Ends are rounded to whole thousandths so that segments from two calls can be matched as set
    // members. Height and colour are left out, and segments with equal rounded ends count once.
    const auto marks = [&](double px) {
      std::set<Seg> out;
      planetGroundFX(
          [&](const Vec3& a, const Vec3& b, Color, double) {
            out.insert({std::lround(a.x * 1000), std::lround(a.z * 1000), std::lround(b.x * 1000),
                        std::lround(b.z * 1000)});
          },
          worldFor(id), px, 10, 0);
      return out;
    };
    // The two positions lie on either side of x = 24, so a move of only 0.2 shifts the window of
    // cells.
    const std::set<Seg> before = marks(23.9), after = marks(24.1);
    ASSERT_FALSE(before.empty());
    int shared = 0;
    // Cells from x = -24 to 48 are in both windows, whatever mark kind they hold.
    for (const Seg& s : before)
      if (std::get<0>(s) >= -24000 && std::get<0>(s) < 48000) {
        EXPECT_TRUE(after.count(s)) << static_cast<int>(id);
        ++shared;
      }
    // Without this the loop could pass by comparing nothing.
    EXPECT_GT(shared, 0);
    EXPECT_NE(before, after) << "the window moved by one column";
  }
  int moonMarks = 0;
  planetGroundFX([&](const Vec3&, const Vec3&, Color, double) { ++moonMarks; },
                 worldFor(WorldId::Moon), 0, 0, 0);
  EXPECT_EQ(moonMarks, 0);
}

TEST(Sky, ABodyLooksTheSameEveryTimeAndDiffersFromItsNeighbour) {
  SkyBody body;
  body.r = .08;
  body.color = hex(0x4da75a);
  body.tilt = .3;
  // Only index and seed vary between calls, so a difference in the words comes from one of them.
  const auto drawn = [&](int index, uint32_t seed) {
    DrawList d;
    celestialDisc(d, 100, 100, 40, body, index, false, seed, 12);
    return d.words();
  };
  EXPECT_EQ(drawn(1, 77), drawn(1, 77));
  EXPECT_NE(drawn(1, 77), drawn(3, 77));
  EXPECT_NE(drawn(1, 77), drawn(1, 78));
  DrawList tiny;
  // At size .5 instead of 40 the body must record nothing at all.
  celestialDisc(tiny, 0, 0, .5, body, 1, false, 77, 12);
  EXPECT_TRUE(tiny.words().empty());
}

}  // namespace
}  // namespace game

#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"

namespace game {
namespace {

double raisedCosine(double h, double r, double d) {
  return h * .5 * (1 + std::cos(PI * d / r));
}

TEST(GroundHeight, OverlappingHillsAddTheirBumps) {
  Game g;
  g.sector.terrain.hills = {{0, 0, 10, 2}, {8, 0, 10, 3}};
  // Between the two centres both bumps count.
  EXPECT_DOUBLE_EQ(groundHeight(g, 4, 0), raisedCosine(2, 10, 4) + raisedCosine(3, 10, 4));
  EXPECT_DOUBLE_EQ(groundHeight(g, 0, 0), 2 + raisedCosine(3, 10, 8));
  // Beyond the first hill's rim only the second counts; beyond both, flat.
  EXPECT_DOUBLE_EQ(groundHeight(g, 12, 0), raisedCosine(3, 10, 4));
  EXPECT_EQ(groundHeight(g, 40, 40), 0);
}

TEST(SurfaceRayHit, FindsTheFirstEntryIntoAHill) {
  Game g;
  g.sector.terrain.hills = {{0, 30, 12, 3}};
  const double inf = std::numeric_limits<double>::infinity();
  // Starting buried in the hill and still buried at the first sample.
  EXPECT_EQ(surfaceRayHit(g, 0, .5, 30, 0, .5, 40), 0);
  // Far from every hill, even dipping below height 0: the flat ground is not ours.
  EXPECT_EQ(surfaceRayHit(g, 100, 5, 100, 120, -5, 100), inf);
  // Passing high over the hill.
  EXPECT_EQ(surfaceRayHit(g, 0, 10, 0, 0, 10, 60), inf);

  // Descending into the hill's flank: the answer is just inside the surface.
  const double t = surfaceRayHit(g, 0, 4, 0, 0, 0, 30);
  ASSERT_TRUE(std::isfinite(t));
  const auto heightAbove = [&](double f) { return 4 - 4 * f - groundHeight(g, 0, 30 * f) - .025; };
  EXPECT_LE(heightAbove(t), 0);
  EXPECT_GT(heightAbove(t - 1.0 / 24 / 128 - 1e-9), 0);  // one bisection step earlier is above
}

TEST(Spot, FindsAFreePlaceWithinTheRing) {
  Game g;
  g.page.generationRng = seeded(11);
  g.sector.p.x = 20;
  g.sector.p.z = -10;
  Prop rock;
  rock.x = 40;
  rock.z = 0;
  rock.r = 6;
  setProps(g.sector, {rock});
  Foe foe;
  foe.x = 0;
  foe.z = 10;
  g.sector.foes = {foe};
  for (int i = 0; i < 200; ++i) {
    const GroundPoint s = spot(g, 12, 40);
    const double fromPlayer = std::hypot(s.x - g.sector.p.x, s.z - g.sector.p.z);
    EXPECT_GT(fromPlayer, .8 * 12);
    EXPECT_LE(fromPlayer, 40);
    EXPECT_GE(std::hypot(s.x - rock.x, s.z - rock.z), rock.r + 5);
    EXPECT_GE(std::hypot(s.x - foe.x, s.z - foe.z), 7);
  }
}

TEST(Spot, StillReturnsAPlaceAfterAHundredFailures) {
  Game g;
  g.page.generationRng = seeded(3);
  Prop everywhere;
  everywhere.r = 1000;  // nothing on the field is free
  setProps(g.sector, {everywhere});
  const GroundPoint s = spot(g, 10, 20);
  Mulberry32 stream = seeded(3);
  for (int i = 0; i < 200; ++i) stream.next();  // the hundred rejected angle and distance pairs
  EXPECT_DOUBLE_EQ(s.x, -180 + stream.next() * 360);
  EXPECT_DOUBLE_EQ(s.z, -180 + stream.next() * 360);
}

TEST(Spot, KeepsPlacementsInsideTheField) {
  Game g;
  g.page.generationRng = seeded(8);
  g.sector.p.x = 185;
  g.sector.p.z = -185;
  for (int i = 0; i < 100; ++i) {
    const GroundPoint s = spot(g, 30, 60);
    EXPECT_LE(std::fabs(s.x), 190);
    EXPECT_LE(std::fabs(s.z), 190);
  }
}

}  // namespace
}  // namespace game

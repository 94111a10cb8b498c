// Sight and shots across a long sector's crater field. The tests take shortcuts
// through the crowd of rims (an index of the props by x, a distance to the line,
// and a sight test that stops at the first thing in the way); they must answer
// exactly as a plain walk over every obstacle in list order.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rng.h"
#include "combat/collision.h"
#include "fake_host.h"
#include "game/game.h"
#include "shell/bench.h"
#include "shell/loop.h"
#include "shell/sequences.h"
#include "world/terrain.h"

namespace game {
namespace {

// The nearest obstacle by brute force: props, ridge rocks, solid features in list
// order, a later one only when strictly nearer.
Blocking plainFirstObstacle(const Game& g, const Seg& s) {
  Blocking best;
  const auto keep = [&](Blocker kind, std::size_t i, double t) {
    if (t < best.t) best = {kind, i, t};
  };
  const Sector& k = g.sector;
  for (std::size_t i = 0; i < k.props.size(); ++i)
    if (isFigure(k.props[i])) keep(Blocker::Prop, i, obstacleHit(g, k.props[i], s));
  for (std::size_t i = 0; i < k.terrain.ridges.size(); ++i)
    keep(Blocker::Ridge, i, obstacleHit(k.terrain.ridges[i], s));
  for (std::size_t i = 0; i < k.terrain.features.size(); ++i)
    if (solidFeature(k.terrain.features[i]))
      keep(Blocker::Feature, i,
           featureObstacleHit(k.terrain.features[i], s.ax, s.ay, s.az, s.bx, s.by, s.bz));
  return best;
}

class CraterFieldSight : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;
    startUp(g, 1);
    g.page.campaignSeed = 0xC0FFEE;
    g.page.ranking.callsign = "TESTER";
    ASSERT_TRUE(launchMission(g, 400));
    endLanding(g);
    strikeMeteorsAround(g, 30);
  }
  Game g;
};

TEST_F(CraterFieldSight, ShortcutsAnswerAsAPlainWalkOverEveryObstacle) {
  ASSERT_GT(g.sector.props.size(), 400u);  // the rims are there
  Mulberry32 rng = seeded(20261216);
  const auto range = [&](double lo, double hi) { return lo + (hi - lo) * rng.next(); };
  const Player& p = g.sector.p;
  int blocked = 0, clear = 0;
  for (int n = 0; n < 3000; ++n) {
    // From the tank's sight point, or from anywhere in the field, to a point
    // up to 160 m away at the height of a hull, a turret or a hovering craft.
    const bool fromTank = n % 2 == 0;
    const double ax = fromTank ? p.x : p.x + range(-160, 160);
    const double az = fromTank ? p.z : p.z + range(-160, 160);
    const Vec3 a{ax, fromTank ? sightPoint(p).y : range(.5, 8), az};
    const double bearing = range(0, 2 * M_PI), reach = range(0, 160);
    const Vec3 b{ax + std::sin(bearing) * reach, range(.5, 8), az + std::cos(bearing) * reach};
    const Seg s{a.x, a.y, a.z, b.x, b.y, b.z};

    const Blocking fast = firstObstacle(g, s), plain = plainFirstObstacle(g, s);
    ASSERT_EQ(fast.kind, plain.kind) << "segment " << n;
    ASSERT_EQ(fast.index, plain.index) << "segment " << n;
    ASSERT_EQ(fast.t, plain.t) << "segment " << n;

    const bool hills = std::isfinite(surfaceRayHit(g, s.ax, s.ay, s.az, s.bx, s.by, s.bz));
    const bool expected = plain.kind == Blocker::None && !hills;
    ASSERT_EQ(clearSight(g, a, b), expected) << "segment " << n;
    (expected ? clear : blocked)++;
  }
  // Both answers were asked for, many times.
  EXPECT_GT(blocked, 300);
  EXPECT_GT(clear, 300);
}

}  // namespace
}  // namespace game

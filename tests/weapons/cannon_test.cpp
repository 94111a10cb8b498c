#include "weapons/cannon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "../combat/combat_fixtures.h"
#include "base/numeric.h"
#include "combat/shells.h"
#include "game/game.h"
#include "shell/loop.h"
#include "weapons/sight.h"
#include "world/models.h"

namespace game {
namespace {

using testing::addProp;
using testing::openField;
using testing::STEP;

// The controls call it through exactly this signature.
static_assert(std::is_same_v<decltype(&fireCannon), bool (*)(Game&)>);

TEST(FireCannon, OneShellPerReload) {
  Game g = openField();
  EXPECT_TRUE(fireCannon(g));
  EXPECT_EQ(g.sector.p.cool, RELOAD);
  EXPECT_FALSE(fireCannon(g));
  ASSERT_EQ(g.sector.shots.size(), 1u);
  const Shot& s = g.sector.shots[0];
  EXPECT_TRUE(s.owner);
  EXPECT_EQ(s.damage, 1);
  EXPECT_DOUBLE_EQ(s.z, .9);
  EXPECT_DOUBLE_EQ(s.y, 1.6);
}

TEST(FireCannon, HeldFireShootsAtEveryReload) {
  for (const HeldKey key : {HeldKey::Space, HeldKey::CannonFire}) {
    Game g = openField();
    g.page.mode = Mode::Play;
    addProp(g, PropType::Target, 150, 150, 1.5);  // keeps the sector open
    g.input.keys.press(key);
    std::vector<double> shots;
    std::size_t fired = 0;
    for (int i = 0; i < 10 * 60; ++i) {
      update(g, STEP);
      for (const Shot& s : g.sector.shots)
        if (s.owner && s.id > fired) {
          fired = s.id;
          shots.push_back(g.run.clock);
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(shots[0], STEP, 1e-9);
    // The reload counts down in steps, so a shot may come one step late.
    for (std::size_t i = 1; i < shots.size(); ++i) {
      EXPECT_GE(shots[i] - shots[i - 1], RELOAD - 1e-9);
      EXPECT_LE(shots[i] - shots[i - 1], RELOAD + STEP + 1e-9);
    }
  }
}

TEST(CannonPath, FollowsTheShellsFlight) {
  for (const WorldId world : {WorldId::Earth, WorldId::Jupiter, WorldId::Moon}) {
    SCOPED_TRACE(static_cast<int>(world));
    Game g = openField(world);
    g.sector.p.a = .7;
    g.sector.p.lift = .4;
    fireCannon(g);
    for (int i = 0; i < 150; ++i) {
      updateShots(g, STEP);
      const Shot& s = g.sector.shots[0];
      const Vec3 expected = cannonPathPoint(g, std::hypot(s.x, s.z));
      EXPECT_NEAR(s.x, expected.x, 1e-9);
      EXPECT_NEAR(s.z, expected.z, 1e-9);
      // The shell integrates its fall in steps; the path is the exact parabola.
      EXPECT_NEAR(s.y, expected.y, .01);
    }
  }
}

TEST(AimedGround, OnlyTargetsAheadInReachWithNothingBetween) {
  struct Case {
    const char* name;
    double x, z;
    bool rockBetween;
    bool aimed;
  };
  const Case cases[] = {
      {"ahead in the open", 0, 40, false, true},
      {"a little off the aim", .5, 40, false, true},
      {"too far off the aim", 9, 40, false, false},
      {"behind", 0, -40, false, false},
      {"beyond the cannon's range", 0, 110, false, false},
      {"behind a rock", 0, 40, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = openField();
    const uint32_t id = addProp(g, PropType::Target, c.x, c.z, 1.5).id;
    if (c.rockBetween) addProp(g, PropType::Rock, 0, 20, 2).model = groundMeshes().cube;
    EXPECT_EQ(aimedGround(g, propTarget(id)), c.aimed);
  }
}

TEST(VisibleGround, SeenUnlessCoveredAndAnsweredOncePerStepAndHeading) {
  Game g = openField();
  const uint32_t id = addProp(g, PropType::Target, 3, 40, 1.5).id;
  const std::optional<Vec3> point = exposedPoint(g, playerViewpoint(g), propTarget(id));
  ASSERT_TRUE(point.has_value());
  EXPECT_NEAR(point->x, 3, 1.3);
  EXPECT_NEAR(point->z, 40, 1.3);
  EXPECT_TRUE(visibleGround(g, propTarget(id)));

  // A block now stands between; the answer holds until the clock or heading moves.
  const double width = 30;
  Prop& wall = addProp(g, PropType::Cube, 0, 20, 2);
  wall.sz = width / 4;
  EXPECT_FALSE(exposedPoint(g, playerViewpoint(g), propTarget(id)).has_value());
  EXPECT_TRUE(visibleGround(g, propTarget(id)));
  g.sector.p.a += .001;
  EXPECT_FALSE(visibleGround(g, propTarget(id)));
  g.sector.props.pop_back();
  EXPECT_FALSE(visibleGround(g, propTarget(id)));
  g.run.clock += STEP;
  EXPECT_TRUE(visibleGround(g, propTarget(id)));
}

// With the sight steered by hand the visible point nearest the sight on screen
// is taken, high or low; by heading alone the height would hardly matter.
TEST(ExposedPoint, FollowsTheHandSteeredSightAcrossTheTarget) {
  Game g = testing::openField();
  g.page.mode = Mode::Play;
  g.page.W = 1000;
  g.page.H = 800;
  const Foe& f = testing::addFoe(g, VehicleKind::Heavy, 0, 30, PI / 2);  // broadside
  const TargetRef ref = foeTarget(f.id);
  const auto plain = exposedPoint(g, playerViewpoint(g), ref);
  ASSERT_TRUE(plain);
  aimPointer(g, 500, 400, 0, false);
  g.sector.sight.aimY = -1;  // the top of the band
  const auto high = exposedPoint(g, playerViewpoint(g), ref);
  g.sector.sight.aimY = 1;
  const auto low = exposedPoint(g, playerViewpoint(g), ref);
  ASSERT_TRUE(high && low);
  EXPECT_GT(high->y, low->y + .3);
}

}  // namespace
}  // namespace game

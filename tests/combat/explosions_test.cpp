/*
 * Checks the debris that explosions leave in g.sector.fx and how updateEffects moves and removes
 * it. The explosion calls append to that list in a fixed order, pieces with a mesh first, so the
 * tests find pieces by index and tell them from sparks by whether a model is set. Random scatter
 * is checked by ranges, while counts and the motion of a single step are checked exactly or to a
 * tiny tolerance.
 */
#include "combat/explosions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/collision.h"
#include "combat_fixtures.h"
#include "game/game.h"
#include "world/models.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::openField;

int withModel(const Game& g) {
  return static_cast<int>(std::count_if(g.sector.fx.begin(), g.sector.fx.end(),
                                        [](const Effect& q) { return q.model != nullptr; }));
}

TEST(Boom, APieceForEveryPartThenChunksAndTwelveSparks) {
  Game g = openField();
  const Foe& f = addFoe(g, VehicleKind::Heavy, 5, 9, 1);
  boom(g, f);
  const int parts = static_cast<int>(f.parts.size());
  const int total = static_cast<int>(g.sector.fx.size());
  // Besides one piece for each part there are 5 to 10 chunks and 12 sparks, so a vehicle of 8
  // parts would give 25 to 30 effects.
  EXPECT_GE(total, parts + 5 + 12);
  EXPECT_LE(total, parts + 10 + 12);
  EXPECT_EQ(total - withModel(g), 12);
  for (int i = 0; i < parts; ++i) {
    const Effect& q = g.sector.fx[static_cast<std::size_t>(i)];
    // The pieces start with the vehicle's heading, which addFoe set to 1.
    EXPECT_EQ(q.ry, 1);
    EXPECT_EQ(q.model->v.size(), f.parts[static_cast<std::size_t>(i)]->v.size());
    EXPECT_GT(q.radius, 0);
  }
}

TEST(ShatterShell, TwentyFourShardsThrownOutOfTheObstacleAndOneSpark) {
  Game g = openField();
  Prop& rock = addProp(g, PropType::Rock, 0, 10, 2);
  rock.model = groundMeshes().cube;
  // The flight runs from z 7 to 9 and crosses the rock's near face at 8, so the hit lies inside
  // the segment.
  const Seg flight{0, 1.6, 7, 0, 1.6, 9};
  const Blocking hit = firstObstacle(g, flight);
  ASSERT_EQ(hit.kind, Blocker::Prop);
  shatterShell(g, flight, hit);
  ASSERT_EQ(g.sector.fx.size(), 25u);
  for (int i = 0; i < 24; ++i) {
    const Effect& q = g.sector.fx[static_cast<std::size_t>(i)];
    EXPECT_EQ(q.kind, EffectKind::ShellShard);
    // Every third shard has four corners, which makes 8 of them against 16 with three.
    EXPECT_EQ(q.model->v.size(), i % 3 == 0 ? 4u : 3u);
    EXPECT_LT(q.vz, 3 - 2 + 1e-9);  // thrown back toward the shooter, give or take the scatter
  }
  const Effect& spark = g.sector.fx.back();
  EXPECT_EQ(spark.kind, EffectKind::ShieldSpark);
  EXPECT_NEAR(spark.z, 8, 1e-9);  // the cube's near face
  EXPECT_EQ(spark.vx, 0);
  EXPECT_DOUBLE_EQ(spark.ttl, SHIELD_SPARK_LIFE);
}

TEST(DestroyFigure, BlowsApartCoversBlocksAndRocksOnce) {
  Game g = openField();
  Prop& block = addProp(g, PropType::Cube, 0, 10, 2);
  // The id is copied out because the first destroyFigure removes the block, while the second call
  // still has to name it.
  const uint32_t id = block.id;
  Prop& rim = addProp(g, PropType::ImpactRim, 20, 10, 2);
  rim.model = groundMeshes().cube;
  const uint32_t rimId = rim.id;
  destroyFigure(g, id);
  EXPECT_EQ(g.sector.props.size(), 1u);
  EXPECT_EQ(g.sector.fx.size(), std::min<std::size_t>(14, groundMeshes().cube->e->size()));
  EXPECT_EQ(g.sector.defenseLine.text, "COVER DESTROYED BY ROCKET");
  destroyFigure(g, id);  // already gone
  // An impact rim is not destructible: it stays in place and adds no pieces, even though it has a
  // mesh.
  destroyFigure(g, rimId);
  EXPECT_EQ(g.sector.props.size(), 1u);
  EXPECT_EQ(g.sector.fx.size(), std::min<std::size_t>(14, groundMeshes().cube->e->size()));
}

TEST(Effects, FallBounceAndExpire) {
  Game g = openField(WorldId::Moon);
  const double fall = 12 * worldFor(WorldId::Moon).physics.gravity;
  Effect spark;
  spark.y = 1;
  spark.vy = 2;
  spark.vx = 3;
  spark.ttl = 1;
  // A spark has no radius to rest on. This one goes from .001 to -.019 in the step and is removed
  // for being below the ground.
  Effect sinking = spark;
  sinking.y = .001;
  sinking.vy = -1;
  Effect piece = spark;
  piece.model = groundMeshes().cube;
  piece.radius = .5;
  // At -3 the piece would drop from .51 to .45, below its radius of .5, so it is set back to .5
  // and bounces.
  piece.y = .51;
  piece.vy = -3;
  piece.wx = 2;
  Effect resting = piece;
  resting.vy = -.6;
  Effect old = spark;
  old.ttl = .01;
  g.sector.fx = {spark, sinking, piece, resting, old};

  const double dt = .02;
  updateEffects(g, dt);
  ASSERT_EQ(g.sector.fx.size(), 3u);  // the sinking spark and the expired one are gone
  const Effect& s = g.sector.fx[0];
  // The position moves with the speed from before gravity is applied, giving 1.04; swapping the
  // two updates would break this exact value.
  EXPECT_DOUBLE_EQ(s.y, 1 + 2 * dt);
  EXPECT_DOUBLE_EQ(s.vy, 2 - fall * dt);
  EXPECT_DOUBLE_EQ(s.x, 3 * dt);
  EXPECT_DOUBLE_EQ(s.ttl, 1 - dt);
  const Effect& bounced = g.sector.fx[1];
  EXPECT_EQ(bounced.y, .5);
  // The rebound keeps .32 of the impact speed, and that speed already includes this step's
  // gravity.
  EXPECT_NEAR(bounced.vy, (3 + fall * dt) * .32, 1e-12);
  // Damping is a power of dt, so the loss over a given time does not depend on the step length.
  EXPECT_NEAR(bounced.vx, 3 * std::pow(.12, dt), 1e-12);
  EXPECT_NEAR(bounced.wx, 2 * std::pow(.035, dt), 1e-12);
  EXPECT_NEAR(bounced.rx, 2 * dt, 1e-12);
  EXPECT_EQ(g.sector.fx[2].vy, 0);  // too slow to bounce
}

TEST(MissileBurst, FivePyramidsAndSevenSparks) {
  Game g = openField();
  missileBurst(g, {4, 2, 6});
  ASSERT_EQ(g.sector.fx.size(), 12u);
  EXPECT_EQ(withModel(g), 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(g.sector.fx[i].model, nullptr);
  for (const Effect& q : g.sector.fx) {
    EXPECT_EQ(q.y, 2);
    const double speed = std::hypot(q.vx, q.vz);
    EXPECT_GE(speed, 2);
    EXPECT_LT(speed, 7);
  }
}

}  // namespace
}  // namespace game

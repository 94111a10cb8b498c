#include "world/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "base/shapes.h"
#include "combat/collision.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "draw_list_reader.h"
#include "game/game.h"
#include "render/effects.h"
#include "render/ground_drawing.h"
#include "render/lines.h"
#include "render/shots.h"
#include "render/terrain_grid.h"
#include "render/text.h"
#include "render/vehicle_drawing.h"
#include "world/view.h"

namespace game {
namespace {

// How many draws the generation stream of g has made since it was seeded with `seed`.
int drawsSince(const Game& g, uint32_t seed) {
  Mulberry32 reference = seeded(seed);
  for (int n = 0; n < 1000; ++n) {
    if (reference.state == g.page.generationRng->state) return n;
    reference.next();
  }
  return -1;
}

std::size_t totalVertices(const Model& m) {
  std::size_t n = 0;
  for (const MeshPtr& part : m) n += part->v.size();
  return n;
}

std::size_t totalEdges(const Model& m) {
  std::size_t n = 0;
  for (const MeshPtr& part : m) n += part->e->size();
  return n;
}

void expectEdgesInRange(const Mesh& m) {
  for (const Edge& e : *m.e) {
    EXPECT_LT(e[0], m.v.size());
    EXPECT_LT(e[1], m.v.size());
    EXPECT_NE(e[0], e[1]);
  }
}

double centreX(const Mesh& m) {
  double x = 0;
  for (const Vec3& v : m.v) x += v.x;
  return x / static_cast<double>(m.v.size());
}

double lengthZ(const Mesh& m) {
  double lo = 1e9, hi = -1e9;
  for (const Vec3& v : m.v) lo = std::fmin(lo, v.z), hi = std::fmax(hi, v.z);
  return hi - lo;
}

TEST(RockMesh, HasTwoRingsOfFiveToEightAndDrawsOncePerCountAndFourTimesPerSide) {
  for (uint32_t seed : {1u, 77u, 4242u, 900001u}) {
    SCOPED_TRACE(seed);
    Game g;
    g.page.generationRng = seeded(seed);
    const MeshPtr rock = rockMesh(g);
    const std::size_t n = rock->v.size() / 2;
    EXPECT_EQ(rock->v.size(), 2 * n);
    EXPECT_GE(n, 5u);
    EXPECT_LE(n, 8u);
    // Per side: base edge, upright, top edge; a diagonal on every even side.
    EXPECT_EQ(rock->e->size(), 3 * n + (n + 1) / 2);
    expectEdgesInRange(*rock);
    // One draw for the side count, one radius per base vertex, three per top vertex.
    EXPECT_EQ(drawsSince(g, seed), static_cast<int>(1 + 4 * n));
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(rock->v[i].y, 0);
  }
}

TEST(RockMesh, GoldenShapeForAFixedStream) {
  Game g;
  g.page.generationRng = seeded(12345);
  const MeshPtr first = rockMesh(g);
  const MeshPtr second = rockMesh(g);
  // Taken once from this generator after the structure above was checked by
  // hand: both rocks of this stream have 8 sides, so 16 vertices and
  // 3 * 8 + 4 = 28 edges each, and 2 * (1 + 4 * 8) = 66 draws in all. A change in
  // the side-count draw or in the number of draws per vertex moves these.
  EXPECT_EQ(first->v.size(), 16u);
  EXPECT_EQ(first->e->size(), 28u);
  EXPECT_EQ(second->v.size(), 16u);
  EXPECT_EQ(second->e->size(), 28u);
  EXPECT_EQ(drawsSince(g, 12345), 66);
}

TEST(ProceduralTank, MakesNineteenDrawsWhateverItBuilds) {
  for (VehicleKind key :
       {VehicleKind::Normal, VehicleKind::Hunter, VehicleKind::Heavy, VehicleKind::Mammoth}) {
    for (uint32_t seed : {3u, 5u, 8u, 13u}) {
      SCOPED_TRACE(testing::Message() << classFor(key).key << " " << seed);
      Game g;
      g.page.generationRng = seeded(seed);
      const Model tank = proceduralTank(g, key);
      EXPECT_EQ(drawsSince(g, seed), 19);
      for (const MeshPtr& part : tank) expectEdgesInRange(*part);
      // Hull (3 rings), two tracks, turret (2 rings), barrels, maybe a cupola.
      const std::size_t barrels = key == VehicleKind::Normal || key == VehicleKind::Heavy ? 1 : 2;
      EXPECT_GE(tank.size(), 4 + barrels);
      EXPECT_LE(tank.size(), 5 + barrels);
      EXPECT_EQ(tank[0]->v.size(), 24u);
      EXPECT_EQ(tank[1]->v.size(), 12u);
      EXPECT_EQ(tank[3]->v.size(), 16u);
    }
  }
}

TEST(ProceduralTank, GoldenCountsForAFixedStream) {
  Game g;
  g.page.generationRng = seeded(2024);
  const Model normal = proceduralTank(g, VehicleKind::Normal);
  const Model hunter = proceduralTank(g, VehicleKind::Hunter);
  // Taken once from this generator after checking the structure by hand: both
  // roll a cupola. Patrol: hull 24 vertices / 40 edges (three rings), two tracks
  // 12 / 18 each, turret 16 / 24, one barrel and the cupola 8 / 12 each, so
  // 6 parts, 80 vertices, 124 edges; the hunter adds a second barrel.
  EXPECT_EQ(normal.size(), 6u);
  EXPECT_EQ(totalVertices(normal), 80u);
  EXPECT_EQ(totalEdges(normal), 124u);
  EXPECT_EQ(hunter.size(), 7u);
  EXPECT_EQ(totalVertices(hunter), 88u);
  EXPECT_EQ(totalEdges(hunter), 136u);
  EXPECT_EQ(drawsSince(g, 2024), 38);
}

TEST(ProceduralTank, HunterHasTwoBarrelsSevenTenthsApartAndPatrolOne) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Game g;
    g.page.generationRng = seeded(seed);
    const Model hunter = proceduralTank(g, VehicleKind::Hunter);
    EXPECT_NEAR(centreX(*hunter[5]) - centreX(*hunter[4]), .7, 1e-9);
    EXPECT_GE(lengthZ(*hunter[4]), 1.8);
    const Model patrol = proceduralTank(g, VehicleKind::Normal);
    EXPECT_NEAR(centreX(*patrol[4]), 0, 1e-9);
    EXPECT_GE(lengthZ(*patrol[4]), 1.8);
    // Whatever follows the single barrel is the short cupola.
    if (patrol.size() == 6) {
      EXPECT_NEAR(lengthZ(*patrol[5]), .45, 1e-9);
    }
  }
}

TEST(PlayerParts, FourteenPartsAndTwentyWithTheLaser) {
  EXPECT_EQ(playerParts(false).size(), 14u);
  EXPECT_EQ(playerParts(true).size(), 20u);
  EXPECT_EQ(classicParts().size(), 6u);
  // Cached per variant: the same records every time.
  EXPECT_EQ(playerParts(true)[0], playerParts(true)[0]);
  EXPECT_EQ(&playerParts(false), &playerParts(false));
}

TEST(PartsForClass, PicksTheModelFamilyOfTheClass) {
  Game g;
  g.page.generationRng = seeded(99);
  EXPECT_EQ(partsForClass(g, VehicleKind::Walker), walkerParts());
  EXPECT_EQ(partsForClass(g, VehicleKind::Strider), walkerParts());
  EXPECT_EQ(partsForClass(g, VehicleKind::Classic), classicParts());
  EXPECT_EQ(partsForClass(g, VehicleKind::Lynx), lynxParts());
  EXPECT_EQ(partsForClass(g, VehicleKind::Badger), badgerParts());
  EXPECT_EQ(partsForClass(g, VehicleKind::Scorpion), scorpionParts());
  EXPECT_EQ(drawsSince(g, 99), 0);  // fixed models draw nothing
  EXPECT_EQ(partsForClass(g, VehicleKind::HoverScout).size(), 5u);
  EXPECT_EQ(drawsSince(g, 99), 2);
  EXPECT_EQ(lynxParts().size(), 7u);      // body, four wheels, turret, gun
  EXPECT_EQ(scorpionParts().size(), 9u);  // body, six wheels, turret, gun
}

TEST(Generators, HaveTheirDocumentedShapes) {
  struct Case {
    const char* name;
    MeshPtr mesh;
    std::size_t vertices, edges;
  };
  const Case cases[] = {
      {"box", makeBox(1, 2, 3), 8, 12},
      {"pyramid", pyramid(2, 3), 5, 8},
      {"wedge", wedge(1, 1, 2), 6, 13},
      {"lance", lance(.2, .2, 3), 6, 11},
      {"crystal", crystalMesh(), 6, 12},
      {"hull", bevelHull(2, 3, {{0, 1, 1, 0}, {1, 1, 1, 0}}), 16, 24},
      {"track", trackPrism(.7, 4, .6), 12, 18},
      {"wheel", wheelMesh(.5, .4, .5), 16, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh->v.size(), c.vertices);
    EXPECT_EQ(c.mesh->e->size(), c.edges);
    expectEdgesInRange(*c.mesh);
  }
  // Shifted copies share the edge list of their source.
  EXPECT_EQ(vehicleMeshes().leftTrack->e, vehicleMeshes().track->e);
}

Feature featureAt(FeatureKind type, double sz = 1) {
  Feature f{};
  f.type = type;
  f.sz = sz;
  return f;
}

TEST(FeatureObstacleHit, InsideIsZeroAndAPassOutsideTheMarginIsAMiss) {
  const Feature crystal = featureAt(FeatureKind::Crystal);  // r 1.45, h 6.8
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(featureObstacleHit(crystal, 0, 1, 0, 10, 1, 0), 0);
  EXPECT_EQ(featureObstacleHit(crystal, -10, 1, 1.45 + 1.3, 10, 1, 1.45 + 1.3), inf);
  EXPECT_EQ(featureObstacleHit(crystal, -10, 8, 0, 10, 8, 0), inf);  // over the top
  // Entering from the side: at x = -1.45, a fraction 8.55 / 20 along.
  const double t = featureObstacleHit(crystal, -10, 1, 0, 10, 1, 0);
  EXPECT_GE(t, 8.55 / 20);
  EXPECT_NEAR(t, 8.55 / 20, 1e-3);
}

TEST(Features, RingspireDrawsAndCollidesLikeACrystal) {
  const Feature crystal = featureAt(FeatureKind::Crystal, 1.3),
                ring = featureAt(FeatureKind::Ringspire, 1.3);
  ASSERT_TRUE(featureShapeSpec(ring));
  EXPECT_EQ(featureShapeSpec(ring)->r, featureShapeSpec(crystal)->r);
  EXPECT_EQ(featureShapeSpec(ring)->h, featureShapeSpec(crystal)->h);
  Feature placedCrystal = crystal, placedRing = ring;
  placedCrystal.z = placedRing.z = 20;
  Game a, b;
  drawFeature(a, placedCrystal);
  drawFeature(b, placedRing);
  a.frame.combat.finish();
  b.frame.combat.finish();
  EXPECT_GT(a.frame.combat.countOf(DrawOp::LineTo), 0u);
  EXPECT_EQ(a.frame.combat.words(), b.frame.combat.words());
  EXPECT_EQ(featureObstacleHit(ring, -10, 1, 0, 10, 1, 0),
            featureObstacleHit(crystal, -10, 1, 0, 10, 1, 0));
}

}  // namespace
}  // namespace game

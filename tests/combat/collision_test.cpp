#include "combat/collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "combat/drive.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "game/props.h"
#include "world/cover.h"
#include "world/models.h"
#include "world/terrain.h"

namespace game {
namespace {

// A segment along z from z = -10 to z = +10 at (x, y): it enters a hull whose
// near face is at z = front at the fraction (front + 10) / 20.
Seg alongZ(double x, double y) {
  return {x, y, -10, x, y, 10};
}
double enteringAtZ(double front) {
  return (front + 10) / 20;
}

Prop prop(PropType type, double x, double z, MeshPtr model = nullptr) {
  Prop o;
  o.type = type;
  o.x = x;
  o.z = z;
  o.model = std::move(model);
  return o;
}

TEST(MeshPlanes, FacesOfConvexMeshes) {
  const MeshPtr tetra = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {});
  const MeshPtr flat = makeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {});
  struct Row {
    MeshPtr mesh;
    std::size_t planes;
    double r;
  };
  const Row rows[] = {{makeBox(2, 1, 4), 6, math::hypot(1, 2)},
                      {pyramid(2.4, 4.7), 5, math::hypot(1.2, 1.2)},
                      {tetra, 4, 1},
                      {flat, 0, math::hypot(1, 1)}};  // every vertex on one plane: no face
  for (const Row& row : rows) {
    const HullPlanes& hull = meshPlanes(*row.mesh);
    EXPECT_EQ(hull.planes.size(), row.planes);
    EXPECT_DOUBLE_EQ(hull.r, row.r);
    for (const Plane& p : hull.planes) {
      EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1, 1e-12);
      for (const Vec3& q : row.mesh->v) EXPECT_LE(p.nx * q.x + p.ny * q.y + p.nz * q.z, p.d + 1e-9);
    }
  }
}

TEST(MeshPlanes, BuiltOncePerMesh) {
  const MeshPtr box = makeBox(2, 1, 4);
  const HullPlanes* first = &meshPlanes(*box);
  EXPECT_EQ(&meshPlanes(*box), first);
  EXPECT_EQ(box->hull.get(), first);
  // A shifted copy has vertices of its own, so a hull of its own.
  const MeshPtr shifted = offset(box, 0, 3);
  EXPECT_EQ(shifted->hull, nullptr);
  EXPECT_NE(&meshPlanes(*shifted), first);
  EXPECT_EQ(meshHit(*shifted, Pose{}, alongZ(0, .5)), enteringAtZ(1));
}

TEST(MeshHit, BoxAtItsOrigin) {
  const MeshPtr box = makeBox(2, 1, 4);  // x -1..1, y 0..1, z -2..2
  struct Row {
    Seg s;
    double t;
  };
  const Row rows[] = {
      {alongZ(0, .5), enteringAtZ(-2)},
      {{0, .5, 10, 0, .5, -10}, enteringAtZ(-2)},  // from the other end
      {{0, .5, 0, 0, .5, 10}, 0},                  // starts inside
      {{.5, .2, 1, -.5, .8, -1}, 0},               // wholly inside
      {alongZ(1.5, .5), NO_HIT},                   // parallel to the side face, outside it
      {alongZ(1, .5), enteringAtZ(-2)},            // in the plane of the side face
      {alongZ(0, 1), enteringAtZ(-2)},             // in the plane of the top
      {alongZ(0, 1.01), NO_HIT},                   // just over the top
      {{0, .5, -10, 0, .5, -3}, NO_HIT},           // stops short
      {{-10, 2, 0, 10, -1, 0}, (10 - 1) / 20.},    // through the side at x = -1, y = 1.55
  };
  for (const Row& row : rows) {
    const double t = meshHit(*box, Pose{}, row.s);
    if (std::isinf(row.t))
      EXPECT_EQ(t, NO_HIT) << row.s.ax << " " << row.s.ay;
    else
      EXPECT_NEAR(t, row.t, 1e-12) << row.s.ax << " " << row.s.ay;
  }
}

TEST(MeshHit, PlacedRotatedAndScaled) {
  const MeshPtr ahead = offset(makeBox(2, 1, 4), 0, 3);  // x -1..1, y 0..1, z 1..5
  const MeshPtr right = offset(makeBox(2, 1, 4), 3, 0);  // x 2..4, y 0..1, z -2..2
  const MeshPtr box = makeBox(2, 1, 4);
  struct Row {
    const Mesh& mesh;
    Pose at;
    Seg s;
    double t;
  };
  const Row rows[] = {
      {*box, {5, 0, 0, 0, 1}, alongZ(5, .5), enteringAtZ(-2)},
      {*box, {5, 0, 0, 0, 1}, alongZ(0, .5), NO_HIT},
      // A quarter turn carries the mesh's +z to the world's +x.
      {*ahead, {0, 0, PI / 2, 0, 1}, {-10, .5, 0, 10, .5, 0}, (10 + 1) / 20.},
      {*ahead, {0, 0, PI / 2, 0, 1}, alongZ(3, .5), enteringAtZ(-1)},
      {*ahead, {0, 0, PI / 2, 0, 1}, alongZ(0, .5), NO_HIT},
      {*ahead, {0, 0, -PI / 2, 0, 1}, {-10, .5, 0, 10, .5, 0}, (10 - 5) / 20.},
      // ... and its +x to the world's -z.
      {*right, {0, 0, PI / 2, 0, 1}, alongZ(0, .5), enteringAtZ(-4)},
      // Twice the size, standing 3 up: x -2..2, y 3..5, z -4..4.
      {*box, {0, 0, 0, 3, 2}, alongZ(0, 4), enteringAtZ(-4)},
      {*box, {0, 0, 0, 3, 2}, alongZ(1.9, 4.9), enteringAtZ(-4)},
      {*box, {0, 0, 0, 3, 2}, alongZ(0, 2.5), NO_HIT},
      {*box, {0, 0, 0, 3, 2}, alongZ(2.1, 4), NO_HIT},
  };
  for (const Row& row : rows) {
    const double t = meshHit(row.mesh, row.at, row.s);
    if (std::isinf(row.t))
      EXPECT_EQ(t, NO_HIT) << row.at.angle << " " << row.s.ax << " " << row.s.ay;
    else
      EXPECT_NEAR(t, row.t, 1e-12) << row.at.angle << " " << row.s.ax << " " << row.s.ay;
  }
}

TEST(Obstacles, FiguresAndTheirShapes) {
  Game g;
  Prop rock = prop(PropType::Rock, 0, 0, makeBox(2, 1, 4));
  rock.sz = 2;  // x -2..2, y 0..2, z -4..4
  rock.r = 1;
  Prop bare = prop(PropType::Rock, 0, 0);
  Prop block = prop(PropType::Cube, 0, 0);  // the block mesh: 4 x 4 x 4 at size 1
  block.sz = .5;
  const RidgeRock ridge{0, 0, PI / 2, 1, offset(makeBox(2, 1, 4), 0, 3)};
  EXPECT_NEAR(obstacleHit(g, rock, alongZ(0, 1)), enteringAtZ(-4), 1e-12);
  EXPECT_EQ(obstacleHit(g, bare, alongZ(0, 1)), NO_HIT);
  EXPECT_NEAR(obstacleHit(g, block, alongZ(0, 1)), enteringAtZ(-1), 1e-12);
  EXPECT_EQ(obstacleHit(g, block, alongZ(0, 2.1)), NO_HIT);
  EXPECT_NEAR(obstacleHit(ridge, alongZ(3, .5)), enteringAtZ(-1), 1e-12);

  struct Kind {
    PropType type;
    bool figure;
  };
  const Kind kinds[] = {{PropType::Rock, true},    {PropType::Cube, true},
                        {PropType::Cover, true},   {PropType::ImpactRim, true},
                        {PropType::Turret, false}, {PropType::Target, false}};
  for (const Kind& k : kinds) EXPECT_EQ(isFigure(prop(k.type, 0, 0)), k.figure);
}

TEST(Obstacles, AnOpenCoverLetsEverythingThrough) {
  Game g;
  Prop cover = prop(PropType::Cover, 0, 0, coverMesh(0, 3, 4));
  cover.r = 3;
  cover.sz = 5;  // covers collide at their own size whatever sz says
  cover.onTime = 10;
  cover.offTime = 10;
  setProps(g.sector, {cover});
  const Vec3 a{0, 1.6, -20}, b{0, 1.6, 20};
  const Seg s{a.x, a.y, a.z, b.x, b.y, b.z};

  ASSERT_EQ(coverState(g, cover), CoverState::Shielding);
  const double t = obstacleHit(g, cover, s);
  EXPECT_GT(t, (20 - 3.01) / 40);
  EXPECT_LT(t, .5);
  EXPECT_FALSE(clearSight(g, a, b));

  g.run.clock = 15;
  ASSERT_EQ(coverState(g, cover), CoverState::Open);
  EXPECT_EQ(obstacleHit(g, cover, s), NO_HIT);
  EXPECT_EQ(firstObstacle(g, s).kind, Blocker::None);
  EXPECT_TRUE(clearSight(g, a, b));
}

TEST(Obstacles, NearestFirstAndTiesKeepTheFirstFound) {
  const Feature feature{0, 0, FeatureKind::Spire, 1, 0, {}};
  const RidgeRock ridge{0, 0, 0, 1, groundMeshes().cube};
  const Prop block = prop(PropType::Cube, 0, 0);
  const Prop beacon = prop(PropType::Target, 0, 0);
  const Seg fromInside{0, 1, 0, 0, 1, 20};  // starts inside all three: every one answers 0
  struct Row {
    bool withBlock, withRidge, withFeature;
    Blocker kind;
  };
  const Row rows[] = {
      {true, true, true, Blocker::Prop},      {false, true, true, Blocker::Ridge},
      {false, false, true, Blocker::Feature}, {true, false, true, Blocker::Prop},
      {false, false, false, Blocker::None},
  };
  for (const Row& row : rows) {
    Game g;
    setProps(g.sector, {beacon});  // not a figure: never an obstacle
    if (row.withBlock) addProp(g.sector, block);
    if (row.withRidge) g.sector.terrain.ridges = {ridge};
    if (row.withFeature) g.sector.terrain.features = {feature};
    const Blocking hit = firstObstacle(g, fromInside);
    EXPECT_EQ(hit.kind, row.kind) << row.withBlock << row.withRidge << row.withFeature;
    if (row.kind == Blocker::Prop) {
      EXPECT_EQ(hit.index, 1u);
    }
    EXPECT_EQ(hit.t, row.kind == Blocker::None ? NO_HIT : 0);
  }

  // A nearer hit wins whatever its kind.
  Game g;
  setProps(g.sector, {prop(PropType::Cube, 0, 5), prop(PropType::Cube, 0, 2)});
  g.sector.terrain.ridges = {RidgeRock{0, -5, 0, 1, groundMeshes().cube}};
  g.sector.terrain.features = {Feature{0, 8, FeatureKind::Spire, 1, 0, {}}};
  const Blocking hit = firstObstacle(g, alongZ(0, 1));
  EXPECT_EQ(hit.kind, Blocker::Ridge);
  EXPECT_NEAR(hit.t, enteringAtZ(-7), 1e-12);
  g.sector.terrain.ridges.clear();
  EXPECT_EQ(firstObstacle(g, alongZ(0, 1)).kind, Blocker::Prop);
  EXPECT_EQ(firstObstacle(g, alongZ(0, 1)).index, 1u);
}

// The scans read compact copies of the props' positions: every change made
// through game/props.h reaches them, even one that keeps the count.
TEST(Obstacles, TheScanSeesEveryPropAddedOrRemoved) {
  Game g;
  addProp(g.sector, prop(PropType::Cube, 40, 0));  // off the line
  EXPECT_EQ(firstObstacle(g, alongZ(0, 1)).kind, Blocker::None);
  Prop inTheWay = prop(PropType::Cube, 0, 2);
  inTheWay.id = 7;
  removePropsIf(g.sector, [](const Prop&) { return true; });
  addProp(g.sector, inTheWay);  // as many props as before, in another place
  EXPECT_EQ(firstObstacle(g, alongZ(0, 1)).kind, Blocker::Prop);
  removeProp(g.sector, 7);
  EXPECT_EQ(firstObstacle(g, alongZ(0, 1)).kind, Blocker::None);
}

TEST(Obstacles, PropsFoundInAnyOrderKeepTheListsFirst) {
  // The segment starts inside both blocks; the one listed first lies farther
  // along x, so the scan meets it second and must still keep it.
  Game g;
  setProps(g.sector, {prop(PropType::Cube, .5, 0), prop(PropType::Cube, 0, 0)});
  const Blocking hit = firstObstacle(g, {0, 1, 0, 0, 1, 20});
  EXPECT_EQ(hit.kind, Blocker::Prop);
  EXPECT_EQ(hit.index, 0u);
  EXPECT_EQ(hit.t, 0);
}

TEST(Obstacles, AWideOrFarPropIsFoundFromAnyPartOfItsRange) {
  // A big rock whose centre lies far outside the segment's x range still blocks,
  // among many small props strung along x that do not.
  Game g;
  for (int i = 0; i < 40; ++i) addProp(g.sector, prop(PropType::Cube, -200 + 10 * i, 60));
  Prop rock = prop(PropType::Rock, 30, 0, makeBox(64, 2, 64));  // x -2..62, z -32..32
  rock.r = 46;
  addProp(g.sector, rock);
  const Seg s{0, 1, -5, 0, 1, 5};
  EXPECT_EQ(firstObstacle(g, s).kind, Blocker::Prop);
  EXPECT_TRUE(blocked(g, 2, 0, 1, Mover{}));
  EXPECT_FALSE(blocked(g, 2, 40, 1, Mover{}));
}

TEST(FirstFigure, TheTerrainOnlyWhenStrictlyFirst) {
  const Seg across{-30, 1, 0, 30, 1, 0};
  const Seg buried{0, 1, 0, 30, 1, 0};  // starts under the hill's top
  struct Row {
    Seg s;
    std::optional<double> blockX;
    Blocker kind;
  };
  const Row rows[] = {
      {across, std::nullopt, Blocker::Terrain},
      {across, -20, Blocker::Prop},    // the block stands before the hill
      {across, 20, Blocker::Terrain},  // and behind it
      {buried, 0, Blocker::Prop},      // both at 0: the block stays
      {buried, std::nullopt, Blocker::Terrain},
  };
  for (const Row& row : rows) {
    Game g;
    g.sector.terrain.hills = {{0, 0, 10, 5}};
    if (row.blockX) setProps(g.sector, {prop(PropType::Cube, *row.blockX, 0)});
    const Seg& s = row.s;
    const Blocking hit = firstFigure(g, s);
    EXPECT_EQ(hit.kind, row.kind) << row.blockX.value_or(-1);
    const double expected = row.kind == Blocker::Terrain
                                ? surfaceRayHit(g, s.ax, s.ay, s.az, s.bx, s.by, s.bz)
                                : firstObstacle(g, s).t;
    EXPECT_EQ(hit.t, expected);
  }
  Game flat;
  EXPECT_EQ(firstFigure(flat, across).kind, Blocker::None);
}

TEST(ClearSight, HillsAndBlocksBetweenSightPoints) {
  Game g;
  Player p;
  p.x = -20;
  p.lift = .3;
  Foe f;
  f.x = 20;
  EXPECT_EQ(sightPoint(p).y, .3 + 1.6);
  EXPECT_TRUE(clearSight(g, sightPoint(p), sightPoint(g, f)));
  setProps(g.sector, {prop(PropType::Cube, 0, 0)});
  EXPECT_FALSE(clearSight(g, sightPoint(p), sightPoint(g, f)));
  setProps(g.sector, {});
  g.sector.terrain.hills = {{0, 0, 10, 5}};
  EXPECT_FALSE(clearSight(g, sightPoint(p), sightPoint(g, f)));
  // Standing on a hill of its own, the vehicle looks over the one between.
  g.sector.terrain.hills = {{0, 0, 10, 2}, {20, 0, 6, 30}};
  EXPECT_EQ(sightPoint(g, f).y, groundHeight(g, 20, 0) + 1.6);
  EXPECT_TRUE(clearSight(g, sightPoint(g, f), {0, 40, 0}));
}

TEST(GroundHit, VehiclesStandOnTheGroundAtTheirClassScale) {
  Game g;
  g.sector.terrain.hills = {{10, 0, 8, 3}};
  Foe f;
  f.cls = VehicleKind::Heavy;
  f.x = 10;
  f.r = 2.9;
  f.parts = {makeBox(2, 1, 4)};
  const double scale = classFor(f.cls).scale, ground = groundHeight(g, 10, 0);
  ASSERT_NE(scale, 1);
  const std::vector<TargetPart> parts = targetParts(g, f);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].at.lift, ground);
  EXPECT_EQ(parts[0].at.scale, scale);
  EXPECT_NEAR(groundHit(g, f, alongZ(10, ground + .5)), enteringAtZ(-2 * scale), 1e-12);
  EXPECT_EQ(groundHit(g, f, alongZ(10, ground - .1)), NO_HIT);
  EXPECT_EQ(groundHit(g, f, alongZ(10 + 1.01 * scale, ground + .5)), NO_HIT);
  // The pose is where the vehicle is now.
  f.x = 30;
  EXPECT_EQ(groundHit(g, f, alongZ(10, ground + .5)), NO_HIT);
  EXPECT_NEAR(groundHit(g, f, alongZ(30, .5)), enteringAtZ(-2 * scale), 1e-12);
}

TEST(GroundHit, PlayerAndBeacons) {
  Player p;
  p.x = 4;
  p.lift = 3;
  for (bool laser : {false, true}) {
    p.laserReady = laser;
    EXPECT_EQ(targetParts(p).size(), playerParts(laser).size());
    const double t = groundHit(p, alongZ(4, 3.5));
    EXPECT_GT(t, 0);
    EXPECT_LT(t, .5);
    EXPECT_EQ(groundHit(p, alongZ(4, 2.9)), NO_HIT);  // under the airborne tank
    EXPECT_EQ(groundHit(p, alongZ(-4, 3.5)), NO_HIT);
  }

  Prop beacon = prop(PropType::Target, 0, 6);
  beacon.r = 1.5;
  const std::vector<TargetPart> parts = targetParts(beacon);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].mesh, groundMeshes().beacon);
  // The beacon is a pyramid 2.4 wide and 4.7 high: 1 up, a level shot meets a
  // face 1.2 (1 - 1/4.7) before the centre.
  EXPECT_NEAR(groundHit(beacon, {0, 1, -10, 0, 1, 30}), (16 - 1.2 * (1 - 1 / 4.7)) / 40, 1e-12);
  EXPECT_EQ(groundHit(beacon, {0, 4.8, -10, 0, 4.8, 30}), NO_HIT);  // over the tip
  EXPECT_TRUE(targetParts(prop(PropType::Rock, 0, 0, makeBox(1, 1, 1))).empty());
}

TEST(Distances, SegDistAndHitAir) {
  struct Flat {
    double x, z, ax, az, bx, bz, dist;
  };
  const Flat flats[] = {
      {0, 3, -5, 0, 5, 0, 3},                 // beside the middle
      {8, 4, -5, 0, 5, 0, 5},                 // past the end: to the end point
      {1, 1, 2, 2, 2, 2, math::hypot(1, 1)},  // a single point
      {0, 0, -5, -5, 5, 5, 0},                // on it
  };
  for (const Flat& f : flats)
    EXPECT_DOUBLE_EQ(segDist(f.x, f.z, f.ax, f.az, f.bx, f.bz), f.dist) << f.x << " " << f.z;

  const Sphere ship{0, 10, 0, 2};
  struct Air {
    Seg s;
    bool hit;
  };
  const Air airs[] = {
      {{-10, 10, 0, 10, 10, 0}, true},      // through the centre
      {{-10, 11.9, 0, 10, 11.9, 0}, true},  // grazing inside
      {{-10, 12.1, 0, 10, 12.1, 0}, false}, {{-10, 10, 0, -2.1, 10, 0}, false},  // stops short
      {{-10, 10, 0, -1.9, 10, 0}, true},                                         // ends inside
      {{1, 10, 1, 1, 10, 1}, true},  // a shot that did not move, inside
      {{3, 10, 0, 3, 10, 0}, false},
  };
  for (const Air& a : airs) EXPECT_EQ(hitAir(ship, a.s), a.hit) << a.s.ax << " " << a.s.ay;
}

}  // namespace
}  // namespace game

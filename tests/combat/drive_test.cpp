#include "combat/drive.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/game.h"

namespace game {
namespace {

Prop prop(PropType type, double x, double z, double r) {
  Prop o;
  o.type = type;
  o.x = x;
  o.z = z;
  o.r = r;
  return o;
}

Foe foe(uint32_t id, double x, double z, double r) {
  Foe f;
  f.id = id;
  f.x = x;
  f.z = z;
  f.r = r;
  return f;
}

TEST(Blocked, FieldWallAndRidgeRocks) {
  Game g;
  g.sector.terrain.ridges.push_back({50, 50, 0, 5, nullptr});  // blocks within r + 4
  const Mover self = playerMover(g);
  struct Row {
    double x, z;
    bool blocked;
  };
  const Row rows[] = {{196, 0, false},  {196.01, 0, true}, {0, -196.01, true},
                      {50, 55.9, true}, {50, 56.1, false}, {0, 0, false}};
  for (const Row& row : rows)
    EXPECT_EQ(blocked(g, row.x, row.z, 2, self), row.blocked) << row.x << ", " << row.z;
}

TEST(Blocked, PropsStopUnlessMovingOutOfAnOverlap) {
  Game g;
  g.sector.props = {prop(PropType::Rock, 0, 10, 3)};
  Mover inside = playerMover(g);
  inside.x = 0;
  inside.z = 7;                                   // already overlapping the rock (3 < 1.6 + 3)
  EXPECT_FALSE(blocked(g, 0, 6.5, 1.6, inside));  // backing away
  EXPECT_TRUE(blocked(g, 0, 7.5, 1.6, inside));   // pushing deeper
  EXPECT_TRUE(blocked(g, 0, 7, 1.6, inside));     // staying put counts as no escape
  // A body with no current position gets no exemption.
  EXPECT_TRUE(blocked(g, 0, 6.5, 1.6, Mover{}));
}

TEST(Blocked, TargetBeaconsNeverBlock) {
  Game g;
  g.sector.props = {prop(PropType::Target, 0, 10, 1.5)};
  EXPECT_FALSE(blocked(g, 0, 10, 1.6, Mover{}));
  g.sector.props[0].type = PropType::Turret;
  EXPECT_TRUE(blocked(g, 0, 10, 1.6, Mover{}));
}

TEST(Blocked, VehiclesAndThePlayerBlockOthersButNotThemselves) {
  Game g;
  g.sector.p.x = 0;
  g.sector.p.z = 0;
  g.sector.foes = {foe(7, 10, 0, 2)};
  EXPECT_TRUE(blocked(g, 8, 0, 1.6, playerMover(g)));
  EXPECT_FALSE(blocked(g, 8, 0, 1.6, foeMover(g.sector.foes[0])));
  EXPECT_FALSE(blocked(g, 0, 0, 2, playerMover(g)));
  EXPECT_TRUE(blocked(g, 1, 0, 2, foeMover(g.sector.foes[0])));
  EXPECT_FALSE(blocked(g, 3.7, 0, 2, foeMover(g.sector.foes[0])));
}

TEST(Move, SlidesAlongObstaclesAndStopsHeadOn) {
  Game g;
  g.sector.props = {prop(PropType::Rock, 0, 5, 3)};  // straight ahead of the tank
  // Head on: neither part of the step is free.
  g.sector.p.z = 0.4;
  EXPECT_EQ(move(g, g.sector.p, 0, .1, 1.6), 0);
  EXPECT_EQ(g.sector.p.z, .4);
  // Diagonally: the sideways part still goes through.
  const double moved = move(g, g.sector.p, .3, .1, 1.6);
  EXPECT_DOUBLE_EQ(moved, .3);
  EXPECT_DOUBLE_EQ(g.sector.p.x, .3);
  EXPECT_EQ(g.sector.p.z, .4);
  // Out in the open the whole step is taken.
  g.sector.p.x = 50;
  EXPECT_NEAR(move(g, g.sector.p, .3, .4, 1.6), .5, 1e-12);
}

TEST(Move, AVehicleSlidesAgainstTheFieldWall) {
  Game g;
  g.sector.p.x = -100;
  g.sector.foes = {foe(3, 195, 0, 2)};
  Foe& f = g.sector.foes[0];
  const double moved = move(g, f, 2, 1, f.r);
  EXPECT_EQ(f.x, 195);
  EXPECT_EQ(f.z, 1);
  EXPECT_DOUBLE_EQ(moved, 1);
}

}  // namespace
}  // namespace game

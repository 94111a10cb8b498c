/*
 * Checks the timed covers: the cycle that decides when they protect, the prism they are drawn as,
 * the alert when one opens near the player, and their placement by makeWorld. The state and signal
 * tests set the run clock by hand and read the result, so no simulation step runs. The signal test
 * is one sequence: each call to updateCoverSignals depends on the openNear marks and the alert
 * time left by the one before.
 */
#include "world/cover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/layout.h"
#include "world/models.h"
#include "world/placement.h"
#include "world/terrain.h"

namespace game {
namespace {

Prop cover(double x, double z, double phase = 0) {
  Prop c;
  // The id comes from x alone, so covers in one test need different x values to be told apart.
  c.id = static_cast<uint32_t>(100 + x);
  c.type = PropType::Cover;
  c.x = x;
  c.z = z;
  c.r = 3;
  c.onTime = 15;
  c.offTime = 5;
  c.phase = phase;
  return c;
}

TEST(CoverState, CyclesShieldWarningAndOpen) {
  Game g;
  const Prop c = cover(0, 0);
  struct Row {
    double clock;
    CoverState state;
  };
  constexpr CoverState S = CoverState::Shielding, W = CoverState::Warning, O = CoverState::Open;
  // One cycle lasts 15 s shielding, 2 s warning and 5 s open, 22 s in all, and each bound belongs
  // to the state it starts. Clock 39.5 is 17.5 s into the second cycle, hence open. A warning
  // cover still protects.
  const Row rows[] = {{0, S},  {14.99, S}, {15, W}, {16.99, W}, {17, O},  {21.99, O},
                      {22, S}, {36.99, S}, {37, W}, {39.5, O},  {44.5, S}};
  for (const Row& row : rows) {
    g.run.clock = row.clock;
    EXPECT_EQ(coverState(g, c), row.state) << "clock " << row.clock;
    EXPECT_EQ(protects(g, c), row.state != O) << "clock " << row.clock;
  }
  // The phase shifts the whole cycle.
  g.run.clock = 0;
  // The phase is added to the clock, so 18 lands in the open window from 17 to 22.
  EXPECT_EQ(coverState(g, cover(0, 0, 18)), CoverState::Open);
}

TEST(CoverState, AnythingButACoverAlwaysProtects) {
  Game g;
  Prop rock = cover(0, 0);
  rock.type = PropType::Rock;
  g.run.clock = 18;
  EXPECT_EQ(coverState(g, rock), CoverState::Shielding);
  EXPECT_TRUE(protects(g, rock));
}

TEST(CoverMesh, PrismOfFourSixOrEightSides) {
  struct Row {
    int kind;
    std::size_t vertices, edges;
    double topRadius;
  };
  // Kind k has 4 + 2k sides and two vertices per side. The first two kinds have three edges per
  // side; the eight-sided one has four per side and narrows towards the top.
  for (const Row row : {Row{0, 8, 12, 2}, Row{1, 12, 18, 2}, Row{2, 16, 32, 1.1}}) {
    const MeshPtr m = coverMesh(row.kind, 2, 4);
    ASSERT_EQ(m->v.size(), row.vertices);
    EXPECT_EQ(m->e->size(), row.edges);
    const std::size_t n = row.vertices / 2;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(m->v[i].y, 0);
      EXPECT_NEAR(std::hypot(m->v[i].x, m->v[i].z), 2, 1e-12);
      EXPECT_EQ(m->v[n + i].y, 4);
      EXPECT_NEAR(std::hypot(m->v[n + i].x, m->v[n + i].z), row.topRadius, 1e-12);
    }
    // The first corner sits at 45 degrees.
    EXPECT_NEAR(m->v[0].x, m->v[0].z, 1e-12);
  }
}

TEST(CoverSignals, AnnounceTheNearestNewlyOpenCoverOncePerSpacing) {
  Game g;
  g.page.mode = Mode::Play;
  g.run.clock = 18;  // phase 0 covers are open
  // The nearest open cover is second in the list, so picking the first match would fail. The last
  // one stands at 18 + 10 - 22 = 6 s in its cycle, still shielding.
  setProps(g.sector, {cover(30, 0), cover(10, 0), cover(0, 80), cover(-20, 0, 10)});
  std::optional<CoverSignal> s = updateCoverSignals(g);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->id, g.sector.props[1].id);
  EXPECT_NEAR(s->pan, 1, 1e-12);  // straight to the right of a tank facing +z
  EXPECT_TRUE(g.sector.props[0].openNear);
  EXPECT_FALSE(g.sector.props[2].openNear);  // beyond 55 m
  EXPECT_FALSE(g.sector.props[3].openNear);  // still shielded

  // Still open: nothing new to announce.
  g.run.clock = 18.5;
  EXPECT_FALSE(updateCoverSignals(g).has_value());

  // The fourth cover opens 1 s after the last alert: too soon, but it is marked.
  g.sector.props[3].phase = 17 - 19;
  // With phase -2 this is second 17 of the cycle, the first instant the fourth cover is open.
  g.run.clock = 19;
  EXPECT_FALSE(updateCoverSignals(g).has_value());
  EXPECT_TRUE(g.sector.props[3].openNear);

  // Once the spacing has passed a fresh opening is announced again.
  g.sector.props[0].openNear = false;
  // 1.5 s after the alert at 18. The nearer covers still carry their marks, so the one just
  // unmarked is the one announced.
  g.run.clock = 19.5;
  s = updateCoverSignals(g);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->id, g.sector.props[0].id);
}

TEST(CoverSignals, OnlyInPlay) {
  Game g;
  g.page.mode = Mode::Demo;
  g.run.clock = 18;
  setProps(g.sector, {cover(10, 0)});
  EXPECT_FALSE(updateCoverSignals(g).has_value());
  // The mark is kept up outside play too, so a cover that opened earlier does not count as new
  // when play starts.
  EXPECT_TRUE(g.sector.props[0].openNear);
}

TEST(AddCovers, KeepsClearOfThePlayerAndEarlierProps) {
  for (uint32_t seed : {1u, 0xbeefu, 0x7777777u}) {
    Game g;
    g.page.campaignSeed = seed;
    g.run.level = 30;
    makeWorld(g);
    int covers = 0;
    for (std::size_t i = 0; i < g.sector.props.size(); ++i) {
      const Prop& c = g.sector.props[i];
      if (c.type != PropType::Cover) continue;
      ++covers;
      EXPECT_GE(std::hypot(c.x, c.z), 12);
      EXPECT_GE(c.onTime, 12);
      EXPECT_LT(c.offTime, 7);
      EXPECT_EQ(c.model->v.size(), static_cast<std::size_t>(2 * (4 + 2 * c.coverKind)));
      // Covers are checked against whatever was placed before them, covers included, with a gap of
      // 1 m between the rims.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(std::hypot(c.x - g.sector.props[j].x, c.z - g.sector.props[j].z),
                  g.sector.props[j].r + c.r + 1);
    }
    EXPECT_GT(covers, 0);
    // The world's count is an upper limit here, not an exact number.
    EXPECT_LE(covers, g.sector.terrain.world.covers);
  }
}

}  // namespace
}  // namespace game

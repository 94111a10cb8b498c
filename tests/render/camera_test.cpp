#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/shapes.h"
#include "combat/collision.h"
#include "combat/vehicle_models.h"
#include "draw_list_reader.h"
#include "game/game.h"
#include "render/lines.h"
#include "render/shots.h"
#include "render/terrain_grid.h"
#include "render/text.h"
#include "world/models.h"
#include "world/view.h"

namespace game {
namespace {

using drawlist::Segment;
using drawlist::strokedSegments;

std::vector<Segment> flushedSegments(Game& g) {
  g.frame.combat.finish();
  return strokedSegments(g.frame.combat);
}

void expectNear(float x, float y, ScreenPoint p) {
  EXPECT_NEAR(x, p.x, 1e-3);
  EXPECT_NEAR(y, p.y, 1e-3);
}

// The player stands at the origin facing +z, so a world point's z is its depth.
TEST(Line3, ClipsAtTheNearPlaneAndDropsWhatLiesWhollyBeyondRange) {
  struct Case {
    double nearDepth, farDepth;
    bool drawn;
    double drawnFrom;  // depth the drawn segment starts at
  };
  const Case cases[] = {{0.3, 20, true, NEAR_PLANE},
                        {0.3, 0.5, false, 0},
                        {240, 300, true, 240},
                        {250, 300, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nearDepth << " to " << c.farDepth);
    Game g;
    const Vec3 a{1, 0, c.nearDepth}, b{3, 1, c.farDepth};
    line3(g, a, b);
    const auto segments = flushedSegments(g);
    if (!c.drawn) {
      EXPECT_TRUE(segments.empty());
      continue;
    }
    ASSERT_EQ(segments.size(), 1u);
    const double t = (c.drawnFrom - a.z) / (b.z - a.z);
    const Vec3 start = camera(g, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, c.drawnFrom);
    expectNear(segments[0].x0, segments[0].y0, project(g, start));
    expectNear(segments[0].x1, segments[0].y1, project(g, camera(g, b)));
    EXPECT_EQ(segments[0].colour, "#45e66b");
  }
}

TEST(CameraSegment, LeavesOutWhatLiesWhollyBeyondOneEdgeOfTheCanvas) {
  // Camera-space ends that project to these pixels at depth 10, on a canvas
  // of 800 x 420.
  Game g;
  const auto at = [&](double sx, double sy) {
    const double depth = 10, f = focal(g);
    return Vec3{(sx - g.page.W / 2) * depth / f, (g.page.H * HORIZON_ROW - sy) * depth / f, depth};
  };
  struct Case {
    const char* what;
    ScreenPoint a, b;
    bool drawn;
  };
  const Case cases[] = {
      {"both left", {-300, 100}, {-40, 200}, false},
      {"both right", {900, 100}, {1200, 300}, false},
      {"both above", {100, -50}, {500, -80}, false},
      {"both below", {100, 500}, {500, 460}, false},
      {"across the canvas", {-300, 100}, {1200, 100}, true},
      {"from beyond one edge to beyond another", {-300, 200}, {400, -300}, true},
      {"one end in view", {-300, 100}, {10, 100}, true},
      {"just past the edge, where the shake can bring it in", {-15, 100}, {-5, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.frame.combat.clear();
    cameraSegment(g, at(c.a.x, c.a.y), at(c.b.x, c.b.y), hex(0x112233), 1);
    EXPECT_EQ(flushedSegments(g).size(), c.drawn ? 1u : 0u);
  }
}

TEST(Line3, BatchesOneStyleIntoOnePathAndStrokesOnEachStyleChange) {
  Game g;
  line3(g, {0, 0, 10}, {1, 0, 10}, hex(0x112233), 1);
  line3(g, {1, 0, 10}, {2, 0, 10}, hex(0x112233), 1);  // continues the polyline
  line3(g, {5, 0, 10}, {6, 0, 10}, hex(0x112233), 1);  // same style, new moveTo
  line3(g, {0, 1, 10}, {1, 1, 10}, hex(0x112233), 2);  // width change
  line3(g, {0, 2, 10}, {1, 2, 10}, hex(0x445566), 2);  // colour change
  g.frame.combat.finish();
  EXPECT_EQ(g.frame.combat.countOf(DrawOp::Stroke), 3u);
  EXPECT_EQ(g.frame.combat.countOf(DrawOp::LineTo), 5u);
  EXPECT_EQ(g.frame.combat.countOf(DrawOp::MoveTo), 4u);
  const auto segments = strokedSegments(g.frame.combat);
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments[3].width, 2.0f);
  EXPECT_EQ(segments[4].colour, "#445566");
}

// The view is taken once per eye position; a moved or turned eye (or the replay
// camera) must never draw from the stale one.
TEST(FrameView, FollowsTheEyeWhenItMovesTurnsOrHandsOverToTheReplayCamera) {
  Game g;
  const Vec3 point{3, 1, 20};
  const auto expectFresh = [&](const char* what) {
    const Vec3 cached = frameView(g)(point), fresh = viewOf(g)(point);
    EXPECT_EQ(cached.x, fresh.x) << what;
    EXPECT_EQ(cached.y, fresh.y) << what;
    EXPECT_EQ(cached.z, fresh.z) << what;
  };
  expectFresh("start");
  g.sector.p.x = 4;
  expectFresh("moved");
  g.sector.p.a = 1.2;
  expectFresh("turned");
  g.sector.p.lift = .7;
  expectFresh("lifted");
  g.run.replayCam = ReplayCam{10, 8, -5, .4, -.3};
  expectFresh("replay");
  g.run.replayCam->pitch = -.1;
  expectFresh("replay tilted");
  g.run.replayCam.reset();
  expectFresh("back to the tank");
}

TEST(Line3, AnyOtherCommandClosesTheOpenBatchFirst) {
  Game g;
  line3(g, {0, 0, 10}, {1, 0, 10}, hex(0x112233), 1);
  text(g.frame.combat, "A", 10, 10);
  const auto cmds = drawlist::commands(g.frame.combat);
  const auto stroke =
      std::find_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.op == DrawOp::Stroke; });
  const auto fill = std::find_if(cmds.begin(), cmds.end(),
                                 [](const auto& c) { return c.op == DrawOp::FillText; });
  ASSERT_NE(stroke, cmds.end());
  EXPECT_LT(stroke - cmds.begin(), fill - cmds.begin());
}

TEST(Focal, ZoomMagnifiesOnlyInPlayWithoutTheReplayCamera) {
  struct Case {
    Mode mode;
    bool replay;
    double factor;
  };
  const Case cases[] = {{Mode::Play, false, 2},
                        {Mode::Demo, false, 1},
                        {Mode::Intro, false, 1},
                        {Mode::Play, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << modeName(c.mode) << (c.replay ? " replay" : ""));
    Game g;
    const Vec3 point = camera(g, 4, 3, 20);
    const ScreenPoint plain = project(g, point);
    const double plainFocal = focal(g);
    g.page.mode = c.mode;
    g.sector.zoomValue = 2;
    if (c.replay) g.run.replayCam = ReplayCam{0, 2.45, 0, 0, 0};
    EXPECT_DOUBLE_EQ(focal(g), plainFocal * c.factor);
    const ScreenPoint zoomed = project(g, point);
    EXPECT_NEAR(zoomed.x - g.page.W / 2, (plain.x - g.page.W / 2) * c.factor, 1e-9);
    EXPECT_NEAR(zoomed.y - g.page.H * HORIZON_ROW, (plain.y - g.page.H * HORIZON_ROW) * c.factor,
                1e-9);
  }
}

TEST(Camera, AirborneTankKeepsTheHorizonAndLowersTheWorld) {
  Game g;
  const Vec3 ground = camera(g, 0, 0, 50);
  g.sector.p.lift = 1.5;
  const Vec3 lifted = camera(g, 0, 0, 50);
  EXPECT_DOUBLE_EQ(lifted.y, ground.y - 1.5);
  EXPECT_DOUBLE_EQ(project(g, camera(g, 0, EYE_HEIGHT + 1.5, 1e6)).y, g.page.H * HORIZON_ROW);
}

TEST(DrawShot, ShellFiredStraightUpUsesTheWorldXAxisAsItsRight) {
  Game g;
  Shot s;
  s.x = 0, s.y = 3, s.z = 20;
  s.dx = 0, s.dy = 1, s.dz = 0;
  s.owner = true;
  drawShot(g, s);
  const auto segments = strokedSegments(g.frame.combat);
  ASSERT_EQ(segments.size(), 8u);
  // forward (0,1,0) x right (1,0,0) gives up (0,0,-1); the base lies 0.65 m below.
  const Vec3 apex{0, 3 + 1.05, 20};
  const Vec3 corners[4] = {
      {-.32, 2.35, 20.32}, {.32, 2.35, 20.32}, {.32, 2.35, 19.68}, {-.32, 2.35, 19.68}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Segment& base = segments[i];
    expectNear(base.x0, base.y0, project(g, camera(g, corners[i])));
    expectNear(base.x1, base.y1, project(g, camera(g, corners[(i + 1) % 4])));
    EXPECT_FLOAT_EQ(base.width, 1.45f);
    const Segment& edge = segments[4 + i];
    expectNear(edge.x0, edge.y0, project(g, camera(g, corners[i])));
    expectNear(edge.x1, edge.y1, project(g, camera(g, apex)));
    EXPECT_FLOAT_EQ(edge.width, 1.55f);
    EXPECT_EQ(edge.colour, "#dcffbf");
    EXPECT_EQ(edge.shadowBlur, 5.0f);
  }
  // The glow is switched off again for whatever is stroked next.
  const auto cmds = drawlist::commands(g.frame.combat);
  const auto lastBlur = std::find_if(cmds.rbegin(), cmds.rend(),
                                     [](const auto& c) { return c.op == DrawOp::ShadowBlur; });
  ASSERT_NE(lastBlur, cmds.rend());
  EXPECT_EQ(lastBlur->args[0], 0.0f);
}

TEST(DrawShot, ShotsBehindOrFarOffScreenBuildNothing) {
  for (const Vec3 at : {Vec3{0, 2, -5}, Vec3{0, 2, 260}, Vec3{400, 2, 20}}) {
    Game g;
    Shot s;
    s.x = at.x, s.y = at.y, s.z = at.z;
    drawShot(g, s);
    EXPECT_EQ(g.frame.combat.commandCount(), 0u);
  }
}

// With the player at the origin facing +z, the 23 lines along z cross the eye
// plane and are clipped, and of those the outer two on each side (x = ±100,
// ±110) stay wholly beyond the canvas's side; the 11 lines along x in front
// (z = 10..110) are drawn, and the 12 at z <= 0 lie wholly behind the eye.
TEST(TerrainGrid, FlatGroundIsOneSegmentPerVisibleLineInAFewStrokes) {
  Game g;
  drawTerrainGrid(g, 0, 0, 110, 10, hex(0x123c22));
  const auto segments = flushedSegments(g);
  EXPECT_EQ(segments.size(), 30u);
  EXPECT_LT(g.frame.combat.countOf(DrawOp::Stroke), 60u);
  for (const Segment& s : segments) EXPECT_EQ(s.colour, "#123c22");
}

TEST(TerrainGrid, HillsAddRaisedSegmentsAndFineLines) {
  Game g;
  g.sector.terrain.hills.push_back({10, 40, 10, 2});
  drawTerrainGrid(g, 0, 0, 110, 10, hex(0x123c22));
  const auto segments = flushedSegments(g);
  const auto count = [&](const char* colour) {
    return std::count_if(segments.begin(), segments.end(),
                         [&](const Segment& s) { return s.colour == colour; });
  };
  // Main lines x = 10 and z = 40 pass over the hill in 2.5 m samples.
  EXPECT_GE(count("#28613a"), 14);
  // Fine lines x = 5, 15 and z = 35, 45 show only where the ground is raised.
  EXPECT_GE(count("#245535"), 8);
  // The flat parts of the crossed lines still merge: flat runs before and after.
  EXPECT_GT(count("#123c22"), 30);
}

TEST(Mesh, VehiclesStandOnTheTerrainWhileGroundObjectsStayAtZero) {
  Game g;
  g.sector.terrain.hills.push_back({0, 30, 10, 2});
  const MeshPtr boxMesh = makeBox(2, 1, 2);
  const Mesh& box = *boxMesh;
  Foe foe;
  foe.x = 0, foe.z = 30;
  Prop rock;
  rock.x = 0, rock.z = 30;
  mesh(g, box, foe);
  const auto raised = flushedSegments(g);
  g.frame.combat.clear();
  mesh(g, box, rock);
  const auto flat = flushedSegments(g);
  ASSERT_EQ(raised.size(), flat.size());
  ASSERT_FALSE(flat.empty());
  // Two metres of hill under the vehicle lift it on screen (smaller y).
  EXPECT_LT(raised[0].y0, flat[0].y0 - 1);
  EXPECT_FLOAT_EQ(raised[0].x0, flat[0].x0);
}

}  // namespace
}  // namespace game

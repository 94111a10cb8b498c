// The menu logo's letters and fly-in, and the callsign gate's backdrop.
#include "render/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "shell/events.h"
#include "shell/loop.h"

namespace game {
namespace {

// Whether segments ab and cd cross (touching ends do not count).
bool cross(LogoPoint a, LogoPoint b, LogoPoint c, LogoPoint d) {
  const auto side = [](LogoPoint p, LogoPoint q, LogoPoint r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

TEST(LogoGlyphs, EveryLetterOfTheNameIsSimpleClosedOutlinesOnTheGrid) {
  for (char letter : std::string("VORLIXA")) {
    const auto& glyphs = logoGlyphs();
    const auto it = std::find_if(glyphs.begin(), glyphs.end(),
                                 [letter](const Glyph& g) { return g.letter == letter; });
    ASSERT_NE(it, glyphs.end()) << letter;
    const auto& outer = it->loops.at(0);
    double top = 8, bottom = 0;
    for (const auto& loop : it->loops) {
      ASSERT_GE(loop.size(), 3u) << letter;
      for (const LogoPoint& p : loop) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 6.3 && p.y >= 0 && p.y <= 8) << letter;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
      // No edge crosses another edge of any outline of the letter.
      for (std::size_t i = 0; i < loop.size(); ++i)
        for (const auto& other : it->loops)
          for (std::size_t j = 0; j < other.size(); ++j)
            EXPECT_FALSE(cross(loop[i], loop[(i + 1) % loop.size()], other[j],
                               other[(j + 1) % other.size()]))
                << letter << " edge " << i << " crosses edge " << j;
    }
    EXPECT_EQ(top, 0) << letter;
    EXPECT_EQ(bottom, 8) << letter;
    EXPECT_GE(outer.size(), 6u) << letter;
  }
}

TEST(BuildLogo, TwoLinesOfExtrudedLettersCentredOnTheAxis) {
  const std::vector<GlyphMesh> meshes = buildLogo();
  ASSERT_EQ(meshes.size(), 7u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const GlyphMesh& m : meshes) {
    EXPECT_EQ(m.depth, LOGO_DEPTH);
    for (const auto& loop : m.loops)
      for (const LogoPoint& p : loop) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
  }
  EXPECT_EQ(minY, -111);
  EXPECT_EQ(maxY, 110);
  EXPECT_DOUBLE_EQ(minX, -500);  // the wider second line
  EXPECT_NEAR(maxX, 500, 1e-9);
}

class LogoFrame : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  // The menu (and the logo canvas over it) and the logo's slot, in CSS pixels.
  void layout(double menuW, double menuH, double slotTop) {
    fakehost::State& s = fakehost::state();
    s.canvases["logo"].cssWidth = menuW;
    s.canvases["logo"].cssHeight = menuH;
    s.elements["logo"].cssLeft = 0;
    s.elements["logo"].cssTop = 0;
    fakehost::Element& slot = s.elements["logoSpace"];
    slot.cssLeft = (menuW - 540) / 2;
    slot.cssTop = slotTop;
    slot.cssWidth = 540;
    slot.cssHeight = 230;
  }
  void start(double now) {
    fakehost::state().now = now;
    startUp(g, 3);
  }
  uint64_t draws() const { return g.page.logo.draws; }
  // The vertical extent of everything the last logo frame drew.
  std::pair<float, float> drawnRows() const {
    float top = 1e9f, bottom = -1e9f;
    for (const auto& c : drawlist::commands(g.frame.logo.list))
      if (c.op == DrawOp::MoveTo || c.op == DrawOp::LineTo) {
        top = std::min(top, c.args[1]);
        bottom = std::max(bottom, c.args[1]);
      }
    return {top, bottom};
  }
  Game g;
};

TEST_F(LogoFrame, ReducedMotionShowsTheFinalPoseAtOnceAndRedrawsOnlyForANewLayout) {
  fakehost::state().reducedMotion = true;
  layout(1280, 720, 80);
  start(500);
  EXPECT_EQ(draws(), 1u);
  EXPECT_TRUE(g.page.logo.done);
  const auto [top, bottom] = drawnRows();
  EXPECT_GT(top, 80);  // within the slot from the first frame
  EXPECT_LT(bottom, 80 + 230);
  frame(g, 516);  // start-up's own resize redraws it once
  EXPECT_EQ(draws(), 2u);
  fakehost::state().layoutReads.clear();
  for (double t : {532.0, 548.0, 5000.0}) frame(g, t);
  EXPECT_EQ(draws(), 2u) << "a logo at rest is not drawn again";
  EXPECT_TRUE(fakehost::state().layoutReads.empty()) << "nor is its layout read";

  layout(1280, 720, 60);  // the card moved, e.g. the table opened,
  resize(g);              // which the page's size observer reports
  frame(g, 5016);
  EXPECT_EQ(draws(), 3u);
  fakehost::state().devicePixelRatio = 2;
  frame(g, 5032);
  EXPECT_EQ(draws(), 4u);
  frame(g, 5048);
  EXPECT_EQ(draws(), 4u);
}

TEST_F(LogoFrame, TheLogoRisesFromBelowTheMenuIntoItsSlotIn3100Milliseconds) {
  fakehost::state().devicePixelRatio = 3;
  layout(1000, 600, 50);
  start(1000);
  EXPECT_FALSE(g.page.logo.done);
  EXPECT_GT(drawnRows().first, 600) << "the first frame lies below the menu's bottom edge";
  const auto& canvas = fakehost::state().canvases["logo"];
  EXPECT_EQ(canvas.backingWidth, 2000);  // the pixel ratio is capped at 2
  EXPECT_EQ(canvas.backingHeight, 1200);

  frame(g, 1000 + 1550);
  EXPECT_FALSE(g.page.logo.done);
  const float halfway = drawnRows().first;
  EXPECT_LT(halfway, 600);
  EXPECT_GT(halfway, 50);
  frame(g, 1000 + 3100);
  EXPECT_TRUE(g.page.logo.done);
  const auto [top, bottom] = drawnRows();
  EXPECT_GT(top, 50);
  EXPECT_LT(bottom, 50 + 230);
  const uint64_t atRest = draws();
  frame(g, 5000);
  EXPECT_EQ(draws(), atRest);

  // Back to the menu after a mission: the fly-in starts again.
  g.page.ranking.callsign = "KILOS";
  launchMission(g, 0);
  frame(g, 5100);
  EXPECT_EQ(draws(), atRest) << "no logo while the menu is hidden";
  fakehost::state().now = 6000;
  showMenu(g);
  EXPECT_FALSE(g.page.logo.done);
  EXPECT_EQ(draws(), atRest + 1);
}

TEST_F(LogoFrame, TheGateBackdropIsDrawnOnlyWhileTheGateShows) {
  layout(1280, 720, 80);
  fakehost::state().canvases["commanderGrid"].cssWidth = 1280;
  fakehost::state().canvases["commanderGrid"].cssHeight = 720;
  start(0);
  frame(g, 16);
  EXPECT_EQ(fakehost::state().canvases["commanderGrid"].frames, 0);
  handleEvent(g, {"click", "startMission", "", 0, 0, 0});
  frame(g, 32);
  frame(g, 48);
  const auto& canvas = fakehost::state().canvases["commanderGrid"];
  EXPECT_EQ(canvas.frames, 2);
  EXPECT_EQ(canvas.backingWidth, 1280);
  // The floor's 29 lines and 20 cross lines, and 12 edges of each of 4 cubes.
  EXPECT_EQ(drawlist::strokedSegments(g.frame.commanderGrid.list).size(), 29u + 20u + 48u);
}

}  // namespace
}  // namespace game

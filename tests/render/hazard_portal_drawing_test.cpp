/*
 * Checks where the portal bar, the raider's boots and the meteor's label land on the screen. The
 * fixture keeps one Game in play at 1280 x 720; a test places an object in its sector, calls that
 * object's draw function and searches the recorded commands. Expected places come from onScreen,
 * which uses the same camera and projection, so they follow the current view size. Tests that loop
 * over cases reuse the Game and must clear the draw list before each drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "base/shapes.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "render/hazard_drawing.h"
#include "render/special_drawing.h"
#include "world/view.h"

namespace game {
namespace {

class HazardPortalDrawing : public testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    g.page.mode = Mode::Play;
    g.page.W = 1280;
    g.page.H = 720;
  }
  // Where a world point lands on the screen.
  ScreenPoint onScreen(double x, double y, double z) { return project(g, camera(g, x, y, z)); }
  Game g;
};

TEST_F(HazardPortalDrawing, ThePortalBarStaysClearOfTheActionPanelInItsFrame) {
  struct Case {
    double W, H;
    SlotRect dock;  // the console's action panel; empty while hidden
    double row;
  };
  // The row is the higher of .78 H and 24 px above the panel: 440 - 24 = 416 beats 468, while 930
  // - 24 = 906 loses to 842.4.
  const Case table[] = {
      {1024, 600, {302, 440, 420, 150}, 416},     // the panel rises above .78 H
      {1920, 1080, {750, 930, 420, 140}, 842.4},  // low enough: .78 H
      {1024, 600, {}, 468},                       // no console shown
  };
  for (const Case& c : table) {
    g.page.W = c.W;
    g.page.H = c.H;
    g.page.actionsSlot = c.dock;
    Portal o;
    o.z = 40;
    o.r = 4.5;
    // Half of the lifetime is left, so the fill must cover half of the bar's inner width.
    o.ttl = 12;
    o.maxTTL = 24;
    g.sector.portal = o;
    g.frame.combat.clear();
    drawPortalBar(g);
    EXPECT_DOUBLE_EQ(portalBarRow(g), c.row);
    // Both view widths reach the 186 px limit, as .46 * 1024 is already about 471.
    const double bw = std::min(186.0, .46 * c.W);
    const std::vector<float> bar{static_cast<float>(c.W / 2 - bw / 2), static_cast<float>(c.row),
                                 static_cast<float>(bw), 5};
    bool box = false, frame = false, fill = false;
    std::string stroke;
    const DrawList& d = g.frame.combat;
    for (const drawlist::Command& k : drawlist::commands(d)) {
      // A StrokeRect does not name its colour, so the style set last is remembered for it.
      if (k.op == DrawOp::StrokeStyle) stroke = drawlist::stringArg(d, k);
      box = box || (k.op == DrawOp::FillRect && k.args == bar);
      frame = frame || (k.op == DrawOp::StrokeRect && k.args == bar && stroke == "#9cf8ff");
      // The fill sits 1 px inside the 5 px box, hence 3 px high, and is (186 - 2) / 2 = 92 px
      // wide.
      fill = fill || (k.op == DrawOp::FillRect && k.args[1] == bar[1] + 1 && k.args[3] == 3 &&
                      std::fabs(k.args[2] - (bw - 2) / 2) < .01);
    }
    EXPECT_TRUE(box && frame && fill) << c.W << "x" << c.H << " " << box << frame << fill;
  }
}

TEST_F(HazardPortalDrawing, TheRaidersBootsStandUnderEachFoot) {
  Raider r;
  r.z = 9;
  r.a = PI;  // facing the tank
  g.sector.raider = r;
  drawRaider(g);
  // The boots are the low rings in the head's colour, 0.23 m either side.
  const ScreenPoint centre = onScreen(0, 0, r.z), knee = onScreen(0, .5, r.z);
  std::vector<double> left, right;
  for (const drawlist::Segment& s : drawlist::strokedSegments(g.frame.combat)) {
    // Screen rows grow downwards, so a smaller y is above the knee; this drops the head, which has
    // the same colour.
    if (s.colour != "#dcffbf" || s.y0 < knee.y || s.y1 < knee.y) continue;
    for (const float x : {s.x0, s.x1}) (x < centre.x ? left : right).push_back(x);
  }
  ASSERT_FALSE(left.empty());
  ASSERT_FALSE(right.empty());
  // A ring is even about its foot, so the mean of its end points gives the foot's place. Dividing
  // is fine because both lists were checked not to be empty.
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / v.size();
  };
  // 0.23 m at the raider's distance, turned into pixels; a tenth of it is allowed as error.
  const double foot = onScreen(.23, 0, r.z).x - centre.x;
  EXPECT_NEAR(mean(right) - centre.x, foot, .1 * foot);
  EXPECT_NEAR(centre.x - mean(left), foot, .1 * foot);
}

TEST_F(HazardPortalDrawing, TheMeteorLabelKeepsOutOfTheTopAndBottomEdges) {
  // The height at which the meteor's centre lands on screen row `row`.
  const auto heightFor = [&](double row) {
    // Halving search: a higher point has a smaller row, so a row that is still too large moves the
    // lower bound up. Eighty halvings of 600 m exhaust the precision of a double.
    double lo = -200, hi = 400;
    for (int i = 0; i < 80; ++i) {
      const double mid = (lo + hi) / 2;
      (onScreen(0, mid, 60).y > row ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
  };
  struct Case {
    double row;
    bool shown;
  };
  const double H = g.page.H;
  // Rows on both sides of each limit: between 15 and 17 px from the top, and between 19 and 21 px
  // from the bottom.
  const Case table[] = {{15, false}, {17, true}, {H - 21, true}, {H - 19, false}, {H - 5, false}};
  for (const Case& c : table) {
    Meteor m;
    // Must equal the depth used in heightFor, or the height found there would give another row.
    m.z = 60;
    m.y = heightFor(c.row);
    m.model = makeBox(1, 1, 1);
    g.sector.meteor = m;
    g.frame.combat.clear();
    drawMeteor(g);
    const std::vector<std::string> texts = drawlist::texts(g.frame.combat);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "METEOR") == 1, c.shown) << c.row;
  }
}

}  // namespace
}  // namespace game

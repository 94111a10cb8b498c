#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "combat/vehicle_models.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "render/landing.h"
#include "render/warp_tunnel.h"

namespace game {
namespace {

constexpr double W = 1280, H = 720;

// Each text with the alignment the canvas applies to it: an alignment set
// inside a save is undone by its restore, as on a real context, whose own
// starting alignment is the left.
std::vector<std::pair<std::string, TextAlign>> alignedTexts(const DrawList& d) {
  std::vector<std::pair<std::string, TextAlign>> out;
  std::vector<TextAlign> saved;
  TextAlign align = TextAlign::Left;
  for (const drawlist::Command& c : drawlist::commands(d)) {
    switch (c.op) {
      case DrawOp::Save:
        saved.push_back(align);
        break;
      case DrawOp::Restore:
        if (!saved.empty()) {
          align = saved.back();
          saved.pop_back();
        }
        break;
      case DrawOp::TextAlign:
        align = static_cast<TextAlign>(static_cast<int>(c.args[0]));
        break;
      case DrawOp::FillText:
        out.emplace_back(drawlist::stringArg(d, c), align);
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<drawlist::Segment> strokedIn(const DrawList& d, const std::string& colour) {
  std::vector<drawlist::Segment> out;
  for (const drawlist::Segment& s : drawlist::strokedSegments(d))
    if (s.colour == colour) out.push_back(s);
  return out;
}

bool near(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < .01 && std::fabs(ay - by) < .01;
}

class SequenceDrawing : public testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  Game g;
};

TEST_F(SequenceDrawing, TheRoofRestsOnTheWallsUntilTheBoltsReleaseThenFliesUp) {
  // Closed under the canopy: each top corner of the walls is a corner of the roof.
  for (const double age : {.5, 1.5, 2.05}) {
    DrawList d;
    drawLanding(g, d, age, W, H, 1);
    const auto walls = strokedIn(d, "#a2e8b3");  // four outlines of four edges each
    const auto roof = strokedIn(d, "#83ba94");
    ASSERT_EQ(walls.size(), 16u) << age;
    ASSERT_FALSE(roof.empty()) << age;
    for (std::size_t w = 0; w < 4; ++w) {
      const drawlist::Segment& top = walls[4 * w + 2];  // top right to top left
      for (const auto& [x, y] : {std::pair{top.x0, top.y0}, std::pair{top.x1, top.y1}}) {
        bool onRoof = false;
        for (const drawlist::Segment& s : roof)
          onRoof = onRoof || near(x, y, s.x0, s.y0) || near(x, y, s.x1, s.y1);
        EXPECT_TRUE(onRoof) << "age " << age << " wall " << w;
      }
    }
  }
  // Through the whole sequence: at the walls' height while closed, then rising.
  double last = 0, lastRelease = 0;
  for (double age = 0; age < LAND_REVEAL_END; age += .05) {
    const double release = dropPose(age, 1).release;
    const RoofPose roof = roofPose(release);
    if (release == 0) {
      EXPECT_DOUBLE_EQ(roof.y, 3.55) << age;
    } else if (release > lastRelease) {
      EXPECT_GT(roof.y, last) << age;
    }
    last = roof.y;
    lastRelease = release;
  }
  EXPECT_NEAR(last, 3.55 + 1.7, 1e-9);
}

TEST_F(SequenceDrawing, TheCentauriLandingShowsTheTankWithItsLaserFittings) {
  const auto edges = [](const Model& m) {
    std::size_t n = 0;
    for (const MeshPtr& part : m) n += part ? part->e->size() : 0;
    return n;
  };
  ASSERT_GT(edges(playerParts(true)), edges(playerParts(false)));
  for (const bool premium : {false, true}) {
    g.run.premium = premium;
    DrawList drop;
    drawLanding(g, drop, 1, W, H, 1);  // the external camera, the whole tank in view
    EXPECT_EQ(strokedIn(drop, "#a8ffba").size(), edges(playerParts(premium))) << premium;
    DrawList count;
    drawLanding(g, count, 9.5, W, H, 1);  // the countdown's mission title
    const auto texts = alignedTexts(count);
    ASSERT_GE(texts.size(), 2u);
    const std::pair<std::string, TextAlign> line{
        premium ? "POWER-UP • LASER MODULE INSTALLING" : "SECTOR 1 / 1000", TextAlign::Center};
    EXPECT_EQ(texts.back(), line);
    EXPECT_EQ(texts[texts.size() - 2].second, TextAlign::Center) << texts[texts.size() - 2].first;
  }
}

TEST_F(SequenceDrawing, TheWarpTitleAndItsSectorLineAreBothCentred) {
  for (const double age : {1.0, 4.9}) {
    DrawList d;
    const WarpCaption caption{"WARP TO NEPTUNE", 12, age > WARP_ARRIVAL};
    drawWarpTunnel(d, caption, age, W, H, 1);
    const std::string line = std::string("SECTOR 12 / 1000   •   ") +
                             (caption.arrived ? "ARRIVAL" : "HYPERSPACE TRANSIT");
    const std::vector<std::pair<std::string, TextAlign>> expected = {
        {"WARP TO NEPTUNE", TextAlign::Center}, {line, TextAlign::Center}};
    EXPECT_EQ(alignedTexts(d), expected) << age;
  }
}

}  // namespace
}  // namespace game

/*
 * Draws whole combat frames with renderCombat and reads the recorded draw list back to check
 * order, reach, scale, shake and texts. Each test sets fields of a Game directly, renders once and
 * looks for colours, commands or strings in g.frame.combat. Position in the list stands for
 * painting order, so a later entry lies on top of an earlier one. The fake host supplies the clock
 * and is shared by the tests, which is why the fixture resets it before each of them.
 */
#include "render/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "base/shapes.h"
#include "combat/collision.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "game/props.h"
#include "render/detail.h"
#include "world/models.h"
#include "world/worlds.h"

namespace game {
namespace {

// Resetting in SetUp keeps the clock that the shake test sets from reaching another test.
class FrameTest : public testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }

  // Index of the first segment stroked in `colour`, or -1.
  static long firstStroke(const Game& g, const std::string& colour) {
    // Segments come in drawing order, so comparing two of these indices tells which object was
    // painted first.
    const auto segments = drawlist::strokedSegments(g.frame.combat);
    const auto it = std::find_if(segments.begin(), segments.end(),
                                 [&](const auto& s) { return s.colour == colour; });
    return it == segments.end() ? -1 : it - segments.begin();
  }

  static Foe patrolAt(double x, double z) {
    Foe f;
    f.cls = VehicleKind::Normal;
    f.x = x, f.z = z;
    f.parts = classicParts();
    return f;
  }

  // Props get the same box whatever their type, so a test tells them apart by stroke colour.
  static Prop propAt(PropType type, double x, double z) {
    Prop p;
    p.type = type;
    p.x = x, p.z = z;
    p.model = makeBox(2, 2, 2);
    return p;
  }
};

TEST_F(FrameTest, ObjectsAreDrawnFarToNearAndEqualDepthsKeepRidgePropFoeOrder) {
  Game g;
  // Listed nearest first so that only the sort can put the far rim first.
  g.sector.foes.push_back(patrolAt(10, 50));
  addProp(g.sector, propAt(PropType::Rock, 0, 50));
  addProp(g.sector, propAt(PropType::ImpactRim, 0, 80));
  g.sector.terrain.ridges.push_back({-10, 50, 0, 1, makeBox(2, 2, 2)});
  renderCombat(g);
  const long rim = firstStroke(g, "#80c58c"), ridge = firstStroke(g, "#246638");
  const long rock = firstStroke(g, "#37964a"),
             foe = firstStroke(g, cssColor(classFor(g.sector.foes[0].cls).color));
  // A missing colour gives -1. With the rim at 0 or more, the rising chain below also proves that
  // the other three were drawn.
  ASSERT_GE(rim, 0);
  EXPECT_LT(rim, ridge);
  EXPECT_LT(ridge, rock);
  EXPECT_LT(rock, foe);
}

TEST_F(FrameTest, MagnifiedOpticsReachFartherThanTheNakedEye) {
  for (const double zoom : {1.0, 1.5}) {
    SCOPED_TRACE(zoom);
    Game g;
    g.page.mode = Mode::Play;
    g.sector.zoomValue = zoom;
    g.sector.foes.push_back(patrolAt(0, 200));
    renderCombat(g);
    // Compares two truths: the foe at 200 m must be drawn at zoom 1.5 and must be absent at 1.
    EXPECT_EQ(firstStroke(g, cssColor(classFor(g.sector.foes[0].cls).color)) >= 0, zoom > 1);
  }
}

TEST_F(FrameTest, FrameStartsAtTheDevicePixelScale) {
  Game g;
  g.page.scale = 2;
  renderCombat(g);
  const auto cmds = drawlist::commands(g.frame.combat);
  // Stops the test here, because cmds[0] below needs at least one command.
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds[0].op, DrawOp::SetTransform);
  // A plain scale by 2 without shift; since it comes first, the drawing after it can work in CSS
  // pixels.
  EXPECT_EQ(cmds[0].args, (std::vector<float>{2, 0, 0, 2, 0, 0}));
  // Every path is stroked or filled by the end of the frame.
  std::size_t lastPoint = 0, lastPaint = 0;
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (cmds[i].op == DrawOp::MoveTo || cmds[i].op == DrawOp::LineTo) lastPoint = i;
    if (cmds[i].op == DrawOp::Stroke || cmds[i].op == DrawOp::Fill) lastPaint = i;
  }
  EXPECT_GT(lastPaint, lastPoint);
}

TEST_F(FrameTest, ShakeIsCappedAtEighteenPixelsAcrossAndTwelvePointSixDown) {
  Game g;
  g.page.mode = Mode::Play;
  // Strong enough to reach the cap, so the swing below is 18 px and not a larger value.
  g.run.impactShake = 2;
  fakehost::state().now = (PI / 2) / .076;  // sin(a) = 1: the full horizontal swing
  renderCombat(g);
  const auto cmds = drawlist::commands(g.frame.combat);
  // Takes the first Translate as the shake, so the shake must come before other shifts in the
  // frame.
  const auto shift = std::find_if(cmds.begin(), cmds.end(),
                                  [](const auto& c) { return c.op == DrawOp::Translate; });
  ASSERT_NE(shift, cmds.end());
  EXPECT_NEAR(shift->args[0], 18, 1e-3);
  // The vertical swing runs at 1.37 times the horizontal phase and is capped at 18 * .7 = 12.6; at
  // this moment it is about -6.9.
  EXPECT_NEAR(shift->args[1], std::cos(1.37 * PI / 2) * 18 * .7, 1e-3);
  // An unmatched Save would carry the shift into whatever is drawn next.
  EXPECT_EQ(g.frame.combat.countOf(DrawOp::Save), g.frame.combat.countOf(DrawOp::Restore));
}

TEST_F(FrameTest, BannerNamesTheSituation) {
  struct Case {
    const char* name;
    bool victory, dead, paused;
    double intermission;
    int level;
    std::string title, line;
    DetailSetting detail = DetailSetting::Auto;
    std::string detailLine = "";  // a pause also names the detail in force
  };
  Game probe;
  // Levels count from 0, so a cleared level 5 announces the world of level 6.
  const std::string next = "Next planet: " + levelWorld(probe, 6).name;
  // Some cases set two states at once to fix their rank: victory wins over dead, and paused wins
  // over an intermission.
  const Case cases[] = {
      {"victory", true, true, false, 0, TOTAL_LEVELS - 1, "CAMPAIGN COMPLETE",
       "MENU / R — return to menu"},
      {"dead", false, true, false, 0, 5, "MISSION END", "MENU / R — return to menu"},
      {"paused in an intermission", false, false, true, 3, 5, "PAUSED", "P / II — resume",
       DetailSetting::Auto, "DETAIL: FULL • AUTO"},
      {"paused with hairlines fixed", false, false, true, 0, 5, "PAUSED", "P / II — resume",
       DetailSetting::Hairline, "DETAIL: HAIRLINE • FIXED"},
      {"last sector cleared", false, false, false, 3, TOTAL_LEVELS - 1, "PLANET CLEARED",
       "End of campaign..."},
      {"sector cleared", false, false, false, 3, 5, "PLANET CLEARED", next},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.run.victory = c.victory, g.run.dead = c.dead, g.run.paused = c.paused;
    g.sector.intermission = c.intermission, g.run.level = c.level;
    setDetailSetting(g.page.detail, c.detail);
    renderCombat(g);
    const auto texts = drawlist::texts(g.frame.combat);
    // The banner is the last text of the frame, so its lines are counted from the end; the
    // instruments' texts before it may vary.
    const std::size_t lines = c.detailLine.empty() ? 2 : 3;
    // Also keeps the unsigned subtraction below from wrapping round.
    ASSERT_GE(texts.size(), lines);
    EXPECT_EQ(texts[texts.size() - lines], c.title);
    EXPECT_EQ(texts[texts.size() - lines + 1], c.line);
    if (!c.detailLine.empty()) {
      EXPECT_EQ(texts.back(), c.detailLine);
    }
  }
  // A game in none of these states must show none of the titles.
  Game running;
  renderCombat(running);
  for (const std::string& t : drawlist::texts(running.frame.combat))
    for (const Case& c : cases) EXPECT_NE(t, c.title);
}

TEST_F(FrameTest, HitFlashTintsTheViewAndSaysHit) {
  Game g;
  g.run.flash = .22;
  renderCombat(g);
  const auto texts = drawlist::texts(g.frame.combat);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "HIT");  // over the instruments
  Game calm;
  renderCombat(calm);
  const auto quiet = drawlist::texts(calm.frame.combat);
  EXPECT_EQ(std::find(quiet.begin(), quiet.end(), "HIT"), quiet.end());
  // The tint's opacity follows the flash: .22 * .6 = 0.132. The style is looked up in the list's
  // string table.
  const auto table = drawlist::strings(g.frame.combat);
  EXPECT_NE(std::find(table.begin(), table.end(), "rgba(130,255,130,0.132)"), table.end());
}

}  // namespace
}  // namespace game

/*
 * Follows the detail setting from storage through start-up and the menu button to the canvas's
 * stroke cap and backing size, and checks when slow frames lower it. startUp takes up the stored
 * record, so a test that wants a certain setting writes it first. Time is simulated by the stamps
 * given to frame, here 1000/30 ms apart.
 */
#include "shell/detail_control.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "game/game.h"
#include "ranking/settings.h"
#include "shell/events.h"
#include "shell/loop.h"

namespace game {
namespace {

class DetailControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;
    // A ratio of 2 makes the resolutions distinguishable: the backing store is at scale 2 normally
    // and at scale 1 in low resolution.
    fakehost::state().devicePixelRatio = 2;
  }
  const fakehost::Canvas& combat() { return fakehost::state().canvases["c"]; }
  // Adding .5 before the cast rounds a positive width to the nearest pixel.
  int backingWidthAt(double scale) { return static_cast<int>(g.page.W * scale + .5); }
  bool click() { return handleEvent(g, {"click", "menuDetail", "", 0, 0, 0}); }
  std::string stored() { return fakehost::state().storage[SETTINGS_KEY]; }
  Game g;
};

TEST_F(DetailControlTest, AStoredSettingIsInForceFromStartUp) {
  fakehost::state().storage[SETTINGS_KEY] = R"({"detail":"lowres"})";
  startUp(g, 1);
  EXPECT_EQ(g.page.detail.level, DetailLevel::LowResolution);
  EXPECT_EQ(combat().backingWidth, backingWidthAt(1));
  EXPECT_EQ(combat().strokeCap, 1);
  EXPECT_EQ(fakehost::state().elements["menuDetail"].text, "DETAIL: LOW RES");
}

TEST_F(DetailControlTest, TheMenuToggleStoresEachChoiceAndHandsItsLevelToTheCanvas) {
  startUp(g, 1);
  EXPECT_EQ(fakehost::state().elements["menuDetail"].text, "DETAIL: AUTO");
  EXPECT_EQ(combat().backingWidth, backingWidthAt(2));
  struct Step {
    std::string record, label;
    double cap, scale;
  };
  // The rows follow the order of the clicks, starting from AUTO, and each builds on the state the
  // one before it left.
  const Step steps[] = {
      {R"({"detail":"full"})", "DETAIL: FULL", 0, 2},
      {R"({"detail":"hairline"})", "DETAIL: HAIRLINE", 1, 2},
      {R"({"detail":"lowres"})", "DETAIL: LOW RES", 1, 1},
      {R"({"detail":"auto"})", "DETAIL: AUTO", 1, 1},  // automatic starts from where it stands
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(click());
    EXPECT_EQ(stored(), s.record);
    EXPECT_EQ(fakehost::state().elements["menuDetail"].text, s.label);
    EXPECT_EQ(combat().strokeCap, s.cap) << s.label;
    EXPECT_EQ(combat().backingWidth, backingWidthAt(s.scale)) << s.label;
  }
}

TEST_F(DetailControlTest, SlowFramesLowerTheDetailAndAFixedLevelHolds) {
  startUp(g, 1);
  double t = 1000;
  // 450 frames at 30 a second make 15 s, long enough for the automatic setting to go down to its
  // low resolution.
  for (int k = 0; k < 30 * 15; ++k) frame(g, t += 1000.0 / 30);
  EXPECT_EQ(g.page.detail.level, DetailLevel::LowResolution);
  EXPECT_EQ(combat().strokeCap, 1);
  EXPECT_EQ(combat().backingWidth, backingWidthAt(1));
  // The drawing scale drops with the level, while density keeps the device's own ratio.
  EXPECT_EQ(g.page.scale, 1);
  EXPECT_EQ(g.page.density, 2);

  Game fixed;
  fakehost::state().storage[SETTINGS_KEY] = R"({"detail":"full"})";
  startUp(fixed, 1);
  for (int k = 0; k < 30 * 15; ++k) frame(fixed, t += 1000.0 / 30);
  EXPECT_EQ(fixed.page.detail.level, DetailLevel::Full);
  // Zero changes also rules out a level that dropped and came back in the meantime.
  EXPECT_EQ(fixed.page.detail.changes, 0);
}

TEST_F(DetailControlTest, AnUnfocusedWindowIsNotJudged) {
  startUp(g, 1);
  handleEvent(g, {"blur", "", "", 0, 0, 0});
  double t = 1000;
  for (int k = 0; k < 30 * 15; ++k) frame(g, t += 1000.0 / 30);
  EXPECT_EQ(g.page.detail.level, DetailLevel::Full);
  handleEvent(g, {"focus", "", "", 0, 0, 0});
  // Only these 8 s may count, enough for a single step down. Had the 15 s without focus counted as
  // well, the level would be past Hairline, as in the test of slow frames.
  for (int k = 0; k < 30 * 8; ++k) frame(g, t += 1000.0 / 30);
  EXPECT_EQ(g.page.detail.level, DetailLevel::Hairline);
}

}  // namespace
}  // namespace game

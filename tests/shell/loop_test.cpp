/*
 * Drives the main loop on a fake host to check start-up, frame timing, canvas sizing, pausing,
 * resetting and the order of layout reads and page writes. Time enters through the millisecond
 * stamp passed to frame, and the gap to the previous stamp becomes the step in seconds, so a
 * minute of play takes no real minute. Several tests therefore make one frame call first, to set
 * the stamp that the next gap is measured from, and only then note the clock.
 */
#include "shell/loop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fake_host.h"
#include "frontend/controls.h"
#include "game/game.h"

namespace game {
namespace {

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;  // as the page starts
    startUp(g, 1234);
  }
  Game g;
};

TEST(FrameStep, IsCappedAndANonNumberOrBackwardGapGivesZero) {
  struct Case {
    double t, last, expected;
  };
  // Stamps are in milliseconds and the step in seconds: 1016 - 1000 gives 0.016.
  const Case table[] = {
      {1016, 1000, 0.016},
      {1000 + 5 * 60 * 1000, 1000, MAX_FRAME_STEP},  // minutes in a background tab
      {NAN, 1000, 0},
      {1000, NAN, 0},
      {990, 1000, 0},  // a clock that went back never runs the world backwards
      {-INFINITY, 1000, 0},
  };
  // EXPECT_NEAR fails for a NaN result, so the rows with NAN also show that none gets through.
  for (const auto& c : table) EXPECT_NEAR(frameStep(c.t, c.last), c.expected, 1e-12) << c.t;
}

TEST_F(LoopTest, StartUpEntersTheDemoWithABuiltSectorAndTheMenuLine) {
  EXPECT_EQ(g.page.mode, Mode::Demo);
  EXPECT_TRUE(g.sector.built);
  EXPECT_TRUE(fakehost::state().elements["game"].classes.count("menuMode"));
  EXPECT_FALSE(fakehost::state().elements["levelInfo"].text.empty());
}

TEST_F(LoopTest, AFrameAfterALongGapAdvancesTheClockByTheCapOnly) {
  frame(g, 1000);
  const double before = g.run.clock;
  frame(g, 1000 + 10 * 60 * 1000);
  EXPECT_NEAR(g.run.clock - before, MAX_FRAME_STEP, 1e-12);
}

TEST_F(LoopTest, AFrameWithoutATimeStampLeavesTheNextGapIntact) {
  frame(g, 1000);
  // Were this NAN kept as the last stamp, the next gap would not be a number either and the frame
  // at 1016 would advance by zero.
  frame(g, NAN);
  const double before = g.run.clock;
  frame(g, 1016);
  EXPECT_NEAR(g.run.clock - before, 0.016, 1e-12);
}

TEST_F(LoopTest, EachFrameSubmitsOneCombatListScaledToTheCanvas) {
  fakehost::state().devicePixelRatio = 2;
  // Applies the ratio, which was set after SetUp had already run startUp. At ratio 2 the expected
  // 1600 by 840 stands for 800 by 420 CSS pixels.
  resize(g);
  frame(g, 16);
  const auto& canvas = fakehost::state().canvases["c"];
  EXPECT_EQ(canvas.frames, 1);
  EXPECT_FALSE(canvas.words.empty());
  EXPECT_EQ(canvas.backingWidth, 1600);
  EXPECT_EQ(canvas.backingHeight, 840);
}

TEST_F(LoopTest, ResizeCapsTheScaleAtThreeAndRoundsTheBackingStore) {
  struct Case {
    double ratio, width, height;
    int backingWidth, backingHeight;
  };
  // For ratio 1.5, 801.5 becomes 1202.25 and rounds to 1202, while 421 becomes 631.5 and rounds to
  // 632. Ratio 4 is held at 3, so 1280 becomes 3840.
  const Case table[] = {
      {1, 1280, 720, 1280, 720},
      {0, 1280, 720, 1280, 720},  // not reported: one device pixel per CSS pixel
      {1.5, 801.5, 421, 1202, 632},
      {4, 1280, 720, 3840, 2160},
  };
  for (const auto& c : table) {
    auto& canvas = fakehost::state().canvases["c"];
    canvas.cssWidth = c.width;
    canvas.cssHeight = c.height;
    fakehost::state().devicePixelRatio = c.ratio;
    resize(g);
    EXPECT_EQ(canvas.backingWidth, c.backingWidth) << c.ratio;
    EXPECT_EQ(canvas.backingHeight, c.backingHeight) << c.ratio;
    EXPECT_LE(g.page.scale, 3);
  }
}

TEST_F(LoopTest, ADemoRunNeverOutlastsFiftyFiveSimulatedSeconds) {
  const uint64_t built = g.page.sectorsBuilt;
  double t = 0;
  double longest = 0;
  // 70 simulated seconds are more than one run may last, so a restart has to happen on the way.
  // The longest clock value is tracked on each frame because the clock starts again with a new
  // run.
  for (int i = 0; i < 60 * 70; ++i) {
    t += 1000.0 / 60;
    frame(g, t);
    longest = std::fmax(longest, g.run.clock);
  }
  // One step of slack, since the clock can pass the limit within the frame that ends the run.
  EXPECT_LE(longest, DEMO_RUN_SECONDS + MAX_FRAME_STEP);
  EXPECT_GT(g.page.sectorsBuilt, built);  // a new run began on the way
}

TEST_F(LoopTest, PauseTogglesOnlyInPlayWhileAlive) {
  struct Case {
    Mode mode;
    bool dead, pausedAfter;
  };
  const Case table[] = {
      {Mode::Play, false, true},   {Mode::Play, true, false},  {Mode::Demo, false, false},
      {Mode::Intro, false, false}, {Mode::Warp, false, false},
  };
  for (const auto& c : table) {
    g.page.mode = c.mode;
    g.run.dead = c.dead;
    g.run.paused = false;
    // Keys are held down beforehand because a pause that takes effect must release them, and one
    // that is refused must leave them held.
    g.input.keys.press(HeldKey::W);
    g.input.keys.press(HeldKey::Space);
    pause(g);
    EXPECT_EQ(g.run.paused, c.pausedAfter) << modeName(c.mode) << c.dead;
    EXPECT_EQ(g.input.keys.empty(), c.pausedAfter);
    if (c.pausedAfter) {
      EXPECT_EQ(fakehost::state().elements["pause"].text, "▶ [P]");
    }
  }
}

TEST_F(LoopTest, PausedPlayDoesNotAdvanceTheClock) {
  g.page.mode = Mode::Play;
  pause(g);
  ASSERT_TRUE(g.run.paused);
  frame(g, 100);
  const double before = g.run.clock;
  frame(g, 116);
  EXPECT_EQ(g.run.clock, before);
  pause(g);
  EXPECT_EQ(fakehost::state().elements["pause"].text, "II [P]");
  frame(g, 132);
  EXPECT_GT(g.run.clock, before);
}

TEST_F(LoopTest, ResetClampsTheStartSectorAndBuildsIt) {
  // The start is already an index from 0, unlike the text of the menu field: 12.9 gives level 12
  // here, where the field would give 11.
  const struct {
    double start;
    int level;
  } table[] = {{-3, 0}, {12.9, 12}, {5000, 999}};
  for (const auto& c : table) {
    reset(g, c.start);
    EXPECT_EQ(g.run.level, c.level);
    EXPECT_EQ(g.run.clock, 0);
    EXPECT_EQ(g.sector.p.hp, 100);
    EXPECT_EQ(g.sector.p.ammo, 5);
    EXPECT_GE(g.run.premiumDue, 185);
    EXPECT_LT(g.run.premiumDue, 275);
    // The generator used while building must not remain set once the sector is done.
    EXPECT_FALSE(g.page.generationRng.has_value());
  }
}

// Reading the layout after a write in the same frame makes the browser lay the
// page out again in the middle of the frame, so every frame reads first: in the
// attract mode with the logo flying in, and in a landing.
TEST_F(LoopTest, EveryFrameReadsTheLayoutBeforeItWritesToThePage) {
  fakehost::State& s = fakehost::state();
  s.canvases["logo"].cssWidth = 1280;
  s.canvases["logo"].cssHeight = 720;
  fakehost::Element& slot = s.elements["logoSpace"];
  slot.cssLeft = 370;
  slot.cssTop = 80;
  slot.cssWidth = 540;
  slot.cssHeight = 230;
  s.canvases["intro"].cssWidth = 1280;
  s.canvases["intro"].cssHeight = 720;
  // Each layout read records how many page writes came before it. The write log is not cleared, so
  // its size at the start of a frame is the baseline, and a read with a higher number came after a
  // write of that same frame.
  const auto readsFirst = [&](double from, int frames) {
    for (int i = 0; i < frames; ++i) {
      s.layoutReads.clear();
      const std::size_t before = s.domWrites.size();
      frame(g, from + i * 16.0);
      for (const auto& read : s.layoutReads)
        EXPECT_LE(read.writesBefore, before) << read.id << " read after a write, frame " << i;
    }
  };
  readsFirst(16, 240);
  // Confirms that the logo was drawn during those frames, so that the check covered it.
  EXPECT_GT(g.page.logo.draws, 1u);
  g.page.ranking.callsign = "TESTER";
  ASSERT_TRUE(launchMission(g, 3));
  ASSERT_EQ(g.page.mode, Mode::Intro);
  // Starts at 10000 because the first series ended at 16 + 239 × 16 = 3840, and an earlier stamp
  // would give steps of zero.
  readsFirst(10000, 120);
  EXPECT_GT(s.canvases["intro"].frames, 1);
}

}  // namespace
}  // namespace game

/*
 * Feeds made-up frame times to the adaptive detail level and checks when it steps down, steps up
 * or stays put. Frames holds one Detail and a running clock, so successive run() calls form a
 * single timeline and the order of slow and fast spells matters. Each frame goes through
 * noteDetailFrame, whose true result marks a level change and is kept with its time stamp. The
 * last tests cover the player's setting, its button labels and the canvas numbers that belong to a
 * level.
 */
#include "render/detail.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// Animation frames at a steady interval, as a browser delivers them.
struct Frames {
  Detail d;
  double t = 1000;
  // Floor handed over with every frame; with Hairline here there is a single step to go down.
  DetailLevel lowest = DetailLevel::LowResolution;
  std::vector<double> changes;  // time stamps of the level changes

  // Time moves before the frame is noted, so at 60 fps the first frame after t = 1000 falls at
  // about 1016.7 ms. t carries over to the next call.
  void run(double fps, double seconds) {
    const double end = t + seconds * 1000;
    while (t < end) {
      t += 1000 / fps;
      if (noteDetailFrame(d, t, lowest)) changes.push_back(t);
    }
  }
  void expectChangesApart() const {
    // Compares neighbours, so with fewer than two changes it passes without checking a gap.
    for (std::size_t k = 1; k < changes.size(); ++k)
      EXPECT_GE(changes[k] - changes[k - 1], DETAIL_CHANGE_GAP_MS) << "change " << k;
  }
};

TEST(DetailAdaptation, AFullRateKeepsTheFullLook) {
  Frames f;
  f.run(60, 300);
  EXPECT_EQ(f.d.level, DetailLevel::Full);
  EXPECT_TRUE(f.changes.empty());
  Frames fast;
  fast.run(120, 60);  // a faster display is no reason either
  EXPECT_TRUE(fast.changes.empty());
}

TEST(DetailAdaptation, ASlowRateStepsDownOneLevelAtATimeToTheLowestThatHelps) {
  struct Case {
    const char* name;
    DetailLevel lowest;
  };
  for (const Case& c : {Case{"dense screen", DetailLevel::LowResolution},
                        Case{"one pixel per CSS pixel", DetailLevel::Hairline}}) {
    SCOPED_TRACE(c.name);
    Frames f;
    f.lowest = c.lowest;
    f.run(30, 4);
    EXPECT_EQ(f.d.level, DetailLevel::Full) << "a few slow seconds are waited for";
    f.run(30, 4);
    EXPECT_EQ(f.d.level, DetailLevel::Hairline);
    f.run(30, 120);
    EXPECT_EQ(f.d.level, c.lowest);
    // One step leads to Hairline and two to LowResolution, so this count relies on their enum
    // values being 2 and 3.
    EXPECT_EQ(f.changes.size(), static_cast<std::size_t>(c.lowest) - 1);
    f.expectChangesApart();
  }
}

TEST(DetailAdaptation, AShortDipOrALongStallChangesNothing) {
  Frames f;
  for (int k = 0; k < 20; ++k) {
    f.run(60, 8);
    f.run(40, 1);  // a slow second now and then
  }
  // Only the clock moves and no frame is noted, so the next frame sees the whole gap at once.
  f.t += 30000;  // a stalled page: one gap of half a minute
  f.run(60, 5);
  EXPECT_TRUE(f.changes.empty());
  EXPECT_EQ(f.d.level, DetailLevel::Full);
}

TEST(DetailAdaptation, AFixedLevelNeverMoves) {
  for (DetailSetting s :
       {DetailSetting::Full, DetailSetting::Hairline, DetailSetting::LowResolution}) {
    Frames f;
    setDetailSetting(f.d, s);
    // Read after the setting is applied, since a fixed setting puts its own level in force.
    const DetailLevel fixed = f.d.level;
    f.run(20, 120);  // far too slow
    f.run(60, 300);  // then with headroom for long
    EXPECT_EQ(f.d.level, fixed);
    EXPECT_TRUE(f.changes.empty());
  }
}

TEST(DetailAdaptation, OnlyFramesWhileVisibleAndFocusedAreJudged) {
  Frames f;
  f.run(60, 5);
  setDetailActivity(f.d, true, false);  // another window has the focus
  f.run(20, 60);
  setDetailActivity(f.d, false, true);  // hidden
  f.run(20, 60);
  EXPECT_TRUE(f.changes.empty());
  setDetailActivity(f.d, true, true);
  // Two slow seconds are too few, but with the five below they make seven, enough for one step.
  f.run(20, 2);
  EXPECT_TRUE(f.changes.empty()) << "judging starts afresh";
  f.run(20, 5);
  EXPECT_EQ(f.d.level, DetailLevel::Hairline);
}

TEST(DetailAdaptation, HeadroomStepsUpLaterAndAFailedStepUpMakesTheNextWaitLonger) {
  Frames f;
  // With Hairline as the floor, ten slow seconds cannot go further down, and one step up leads
  // straight back to Full.
  f.lowest = DetailLevel::Hairline;
  f.run(30, 10);
  ASSERT_EQ(f.d.level, DetailLevel::Hairline);
  f.run(60, 20);
  EXPECT_EQ(f.d.level, DetailLevel::Hairline) << "headroom is waited for longer than slowness";
  f.run(60, 15);
  ASSERT_EQ(f.d.level, DetailLevel::Full);
  f.run(30, 10);  // the full look is still too slow
  ASSERT_EQ(f.d.level, DetailLevel::Hairline);
  // The first step up came between 20 and 35 s of headroom; this one must come between 45 and 75
  // s.
  f.run(60, 45);
  EXPECT_EQ(f.d.level, DetailLevel::Hairline) << "the second try waits twice as long";
  f.run(60, 30);
  EXPECT_EQ(f.d.level, DetailLevel::Full);
  f.expectChangesApart();
}

TEST(DetailAdaptation, ChangingLoadNeverChangesTheLevelTwiceWithinTheGap) {
  Frames f;
  struct Spell {
    double fps, seconds;
  };
  const Spell spells[] = {{20, 8}, {60, 35}, {45, 6}, {60, 70}, {30, 12}, {60, 4}, {25, 9}};
  for (int round = 0; round < 4; ++round)
    for (const Spell& s : spells) f.run(s.fps, s.seconds);
  // Without a minimum number of changes the gap check below could pass with nothing to compare.
  EXPECT_GE(f.changes.size(), 4u);
  f.expectChangesApart();
}

TEST(DetailSettingToggle, CyclesThroughAutomaticAndEachLevel) {
  DetailSetting s = DetailSetting::Auto;
  std::vector<std::string> labels;
  // Five turns for four settings: the fifth label shows that the cycle closes.
  for (int k = 0; k < 5; ++k) {
    labels.push_back(detailButtonText(s));
    s = nextDetailSetting(s);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"DETAIL: AUTO", "DETAIL: FULL", "DETAIL: HAIRLINE",
                                              "DETAIL: LOW RES", "DETAIL: AUTO"}));
}

TEST(DetailSettingToggle, AutomaticKeepsTheLevelItFindsAndAFixedOneIsInForceAtOnce) {
  Detail d;
  EXPECT_TRUE(setDetailSetting(d, DetailSetting::LowResolution));
  EXPECT_EQ(d.level, DetailLevel::LowResolution);
  // The result tells whether the level moved: switching to automatic leaves it where it was, so it
  // is false.
  EXPECT_FALSE(setDetailSetting(d, DetailSetting::Auto));
  EXPECT_EQ(d.level, DetailLevel::LowResolution);
  EXPECT_TRUE(setDetailSetting(d, DetailSetting::Full));
  EXPECT_EQ(d.level, DetailLevel::Full);
}

TEST(DetailCanvas, StrokeCapAndBackingScalePerLevel) {
  struct Case {
    DetailLevel level;
    double density, scale, cap;
  };
  const Case cases[] = {
      {DetailLevel::Full, 2, 2, 0},
      {DetailLevel::Hairline, 2, 2, 1},
      {DetailLevel::LowResolution, 2, 1, 1},
      {DetailLevel::LowResolution, 3, 1.5, 1},
      {DetailLevel::LowResolution, 1.25, 1, 1},  // never below one pixel per CSS pixel
      {DetailLevel::LowResolution, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(detailBackingScale(c.level, c.density), c.scale) << c.density;
    EXPECT_DOUBLE_EQ(detailStrokeCap(c.level), c.cap);
  }
  // At density 1 the low resolution would still have scale 1 and save no pixels, so Hairline is
  // the floor; at 1.5 it drops to 1.
  EXPECT_EQ(lowestDetail(1), DetailLevel::Hairline);
  EXPECT_EQ(lowestDetail(1.5), DetailLevel::LowResolution);
}

}  // namespace
}  // namespace game

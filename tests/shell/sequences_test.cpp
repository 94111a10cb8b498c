/*
 * Checks the landing and warp sequences against their timelines. The Landing tests ask the pose,
 * caption and sound functions directly for an age in seconds. The fixture instead starts a whole
 * game on the fake host and steps the page clock frame by frame, handing each frame to the intro
 * or the warp according to the page mode. While it steps, it gathers the voices asked for and the
 * time at which play began, and the tests compare these with the timeline constants.
 */
#include "shell/sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/voices.h"
#include "fake_host.h"
#include "frontend/quit_dialog.h"
#include "game/game.h"
#include "render/landing.h"
#include "render/warp_tunnel.h"
#include "shell/loop.h"
#include "world/worlds.h"

namespace game {
namespace {

constexpr double FRAME_MS = 1000.0 / 60;

TEST(Landing, CaptionsPhasesAndSoundStagesFollowTheTimeline) {
  struct Case {
    double age;
    const char* camera;
    const char* status;
    int countdown, sound;
  };
  const Case table[] = {
      {0, "EXTERNAL CAMERA / CARGO DROP", "PARACHUTE DEPLOYED", -1, 0},
      {3, "ONBOARD CAMERA / DESCENT", "PARACHUTE DEPLOYED", -1, 1},
      {4.8, "ONBOARD CAMERA / LANDED", "RELEASE BOLTS", -1, 2},
      {5.5, "EXTERNAL CAMERA / CONTAINER RELEASE", "RELEASE BOLTS", -1, 3},
      {6.2, "ONBOARD CAMERA / LANDED", "TANK DEPLOYED", -1, 3},
      {6.4, "SYSTEMS ONLINE", "TANK DEPLOYED", 0, 3},
      {7.4, "SYSTEMS ONLINE", "TANK DEPLOYED", 1, 3},
      {8.4, "SYSTEMS ONLINE", "TANK DEPLOYED", 2, 3},
      {10, "SYSTEMS ONLINE", "TANK DEPLOYED", 3, 3},
  };
  for (const Case& c : table) {
    // The status needs the pose as well as the age: at 5.5 s the walls are still opening and it
    // reads RELEASE BOLTS, while by 6.2 s they are fully open and it reads TANK DEPLOYED.
    const DropPose pose = dropPose(c.age, 1);
    EXPECT_EQ(cameraLabel(c.age), c.camera) << c.age;
    EXPECT_EQ(dropStatus(c.age, pose.release), c.status) << c.age;
    EXPECT_EQ(countdownPhase(c.age), c.countdown) << c.age;
    EXPECT_EQ(landingSoundStage(c.age), c.sound) << c.age;
  }
}

TEST(Landing, LowGravityKeepsTheContainerHighButTouchesDownOnTime) {
  const DropPose moon = dropPose(3, .17), jupiter = dropPose(3, 2.4);
  EXPECT_GT(moon.alt, jupiter.alt);
  EXPECT_NEAR(dropPose(0, .17).alt, 27, 1e-9);
  EXPECT_EQ(dropPose(LAND_TOUCH, .17).alt, 0);
  EXPECT_EQ(dropPose(LAND_TOUCH, 2.4).alt, 0);
  // The walls open between 4.93 s and 5.78 s.
  EXPECT_EQ(dropPose(4.92, 1).release, 0);
  EXPECT_GT(dropPose(5.3, 1).release, 0);
  EXPECT_NEAR(dropPose(5.79, 1).release, 1, 1e-12);
}

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset replaces the whole host state, so the elements must be filled in after it.
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;
    fakehost::state().elements["intro"].cssWidth = 800;
    fakehost::state().elements["intro"].cssHeight = 420;
    startUp(g, 1234);
    g.page.ranking.callsign = "TESTER";
    g.page.audio.master = 1;  // a running context, so voices are asked for
  }
  // Frames from `from` to `to` (ms); the voices asked for on the way.
  void framesUntil(double from, double to) {
    // The end is left out, so back-to-back calls don't run the shared moment twice: the next call
    // starts exactly on it.
    for (double t = from; t < to; t += FRAME_MS) {
      fakehost::state().now = t;
      // An open quit dialog holds back both sequences while the clock goes on. The intro is tried
      // before the warp, so a warp that ends in this step gets its first landing frame in the next
      // one.
      if (g.page.mode == Mode::Intro && !g.page.console.quit.open) introFrame(g, t, measureIntro());
      if (g.page.mode == Mode::Warp && !g.page.console.quit.open) warpFrame(g, t);
      for (const int v : g.page.audio.cues.voices) voices.push_back(v);
      g.page.audio.cues.voices.clear();
      // Zero means play has not begun, which works because the tests start their clock at 1000 ms.
      if (g.page.mode == Mode::Play && !playAt) playAt = t;
    }
  }
  Game g;
  std::vector<int> voices;
  double playAt = 0;
};

TEST_F(SequenceTest, AMissionLandsAndPlayBeginsAfterElevenSeconds) {
  fakehost::state().now = 1000;
  ASSERT_TRUE(launchMission(g, 4));
  EXPECT_EQ(g.page.mode, Mode::Intro);
  EXPECT_FALSE(fakehost::state().elements["intro"].hidden);
  const double clock = g.run.clock;
  framesUntil(1000, 13000);
  // Play can only be noticed on a frame, so it may be seen up to one frame after the exact end of
  // the landing.
  EXPECT_NEAR(playAt - 1000, LAND_TOTAL * 1000, FRAME_MS + 1e-9);
  EXPECT_EQ(g.run.clock, clock) << "the simulation stood still";
  EXPECT_TRUE(fakehost::state().elements["intro"].hidden);
  const int mission = missionVoiceIndex(g.sector.terrain.world.id);
  EXPECT_EQ(voices,
            (std::vector<int>{countdownVoice(3), countdownVoice(2), countdownVoice(1), mission}));
}

TEST_F(SequenceTest, AQuitDialogHeldOpenShiftsTheLandingAndNoVoiceRepeats) {
  fakehost::state().now = 1000;
  ASSERT_TRUE(launchMission(g, 4));
  framesUntil(1000, 8000);  // "3" has been called
  // The last frame ran before 8000, so the clock is set by hand; opening at 8000 and closing at
  // 18000 makes the hold exactly ten seconds.
  fakehost::state().now = 8000;
  askQuitMission(g);
  framesUntil(8000, 18000);  // ten seconds with the dialog open: nothing moves
  fakehost::state().now = 18000;
  closeQuitMission(g, false);
  framesUntil(18000, 24000);
  EXPECT_NEAR(playAt - 1000, LAND_TOTAL * 1000 + 10000, FRAME_MS + 1e-9);
  // Three counts and the mission voice; a "3" called again after the dialog closed would make
  // five.
  EXPECT_EQ(voices.size(), 4u);
  EXPECT_EQ(voices.front(), countdownVoice(3));
}

TEST_F(SequenceTest, AWarpBuildsTheDestinationAtItsMomentWithWhatTheTankCarried) {
  struct Case {
    bool rare;
    int level;  // where the destination lies
  };
  // An ordinary warp goes from level 7 to 8, a rare one stays at 7. For the rare one only the
  // arrived and premium flags show that the destination was built.
  for (const Case c : {Case{false, 8}, Case{true, 7}}) {
    fakehost::state().now = 1000;
    ASSERT_TRUE(launchMission(g, 7));
    endLanding(g);
    g.run.score = 4321;
    g.sector.p.hp = 57;
    g.sector.p.ammo = 2;
    const WorldId dest = c.rare ? WorldId::Centauri : levelWorld(g, c.level).id;
    startWarp(g, warpFlightTo(g, dest, c.rare), 1000);
    EXPECT_EQ(g.page.mode, Mode::Warp);
    framesUntil(1000, 1000 + WARP_ARRIVAL * 1000 - 20);
    EXPECT_EQ(g.run.level, 7);
    EXPECT_FALSE(g.page.warp->arrived);
    // Frames fall 20 ms and 3.3 ms before the arrival and 13.3 ms after it, so this short window
    // is sure to cross it.
    framesUntil(1000 + WARP_ARRIVAL * 1000 - 20, 1000 + WARP_ARRIVAL * 1000 + 20);
    ASSERT_TRUE(g.page.warp);
    EXPECT_TRUE(g.page.warp->arrived);
    EXPECT_EQ(g.run.level, c.level);
    EXPECT_EQ(g.run.premium, c.rare);
    EXPECT_EQ(g.run.score, 4321);
    EXPECT_EQ(g.sector.p.hp, 57);
    EXPECT_EQ(g.sector.p.ammo, 2);
    framesUntil(1000 + WARP_ARRIVAL * 1000 + 20, 1000 + WARP_DURATION * 1000 + 20);
    EXPECT_EQ(g.page.mode, Mode::Intro) << "the landing follows";
    EXPECT_FALSE(g.page.warp);
    EXPECT_EQ(g.sector.specialLine.text.rfind("WARP COMPLETE • ", 0), 0u);
    // Levels count from zero but are shown from one: level 8 reads LEVEL 9.
    EXPECT_NE(g.sector.specialLine.text.find("LEVEL " + std::to_string(c.level + 1)),
              std::string::npos);
    showMenu(g);
  }
}

TEST_F(SequenceTest, AnEmptyIntroCanvasIsNotDrawnButTheTimelineRuns) {
  fakehost::state().elements["intro"].cssWidth = 0;
  fakehost::state().now = 1000;
  ASSERT_TRUE(launchMission(g, 4));
  framesUntil(1000, 13000);
  EXPECT_EQ(fakehost::state().canvases["intro"].frames, 0);
  EXPECT_EQ(voices.size(), 4u);
  EXPECT_EQ(g.page.mode, Mode::Play);
}

}  // namespace
}  // namespace game

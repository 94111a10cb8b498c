// The fullscreen switch with its notices, and the gamepad mapping on recorded
// pad readings.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "frontend/fullscreen.h"
#include "frontend/gamepad.h"
#include "game/game.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace game {
namespace {

class Fullscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    startUp(g, 5);
  }
  fakehost::Element& element(const std::string& id) { return fakehost::state().elements[id]; }
  Game g;
};

TEST_F(Fullscreen, TheButtonFollowsTheBrowsersState) {
  EXPECT_EQ(element("fullscreenLabel").text, "FULLSCREEN [F]");
  EXPECT_FALSE(fakehost::state().escapeLocked);
  handleEvent(g, PageEvent{"keydown", "", "f", 0, 0, 0});
  EXPECT_EQ(fakehost::state().fullscreenRequests, (std::vector<std::string>{"enter game"}));
  // The browser answers later; only then does the label change, and Escape is
  // taken over so that a single press asks to leave the mission.
  fakehost::state().fullscreen = true;
  handleEvent(g, PageEvent{"fullscreenchange", "", "", 0, 0, 0});
  EXPECT_EQ(element("fullscreenLabel").text, "EXIT [F]");
  EXPECT_TRUE(fakehost::state().escapeLocked);
  EXPECT_EQ(element("fullscreen").aria["aria-pressed"], "true");
  EXPECT_EQ(element("fullscreen").aria["aria-label"], "Exit fullscreen");
  handleEvent(g, PageEvent{"click", "fullscreen", "", 0, 0, 0});
  EXPECT_EQ(fakehost::state().fullscreenRequests.back(), "exit");
  fakehost::state().fullscreen = false;
  handleEvent(g, PageEvent{"fullscreenchange", "", "", 0, 0, 0});
  EXPECT_EQ(element("fullscreenLabel").text, "FULLSCREEN [F]");
  EXPECT_FALSE(fakehost::state().escapeLocked);
  // F works in the menu too, but not as a repeat or while typing.
  handleEvent(g, PageEvent{"keydown", "", "f", 0, 0, EVENT_REPEAT});
  handleEvent(g, PageEvent{"keydown", "levelInput", "f", 0, 0, EVENT_EDITABLE_TARGET});
  EXPECT_EQ(fakehost::state().fullscreenRequests.size(), 2u);
}

TEST_F(Fullscreen, RefusalsAndMissingSupportShowANoticeForFourAndAHalfSeconds) {
  struct Case {
    bool supported, active;
    bool refused;
    const char* notice;
  };
  const Case table[] = {
      {false, false, false,
       "Fullscreen is unavailable in this preview. Open the file in a browser or press F11 on a "
       "PC."},
      {false, true, false, "Use Back or Escape."},
      {true, false, true,
       "The browser blocked fullscreen. Open the file outside the preview or press F11 on a PC."},
  };
  for (const Case& c : table) {
    fakehost::state().fullscreenSupported = c.supported;
    fakehost::state().fullscreen = c.active;
    fakehost::state().now = 1000;
    toggleFullscreen(g);
    if (c.refused) handleEvent(g, PageEvent{"fullscreenrefused", "", "", 0, 0, 0});
    EXPECT_EQ(element("fsNotice").text, c.notice);
    EXPECT_FALSE(element("fsNotice").hidden);
    frame(g, 5499);
    EXPECT_FALSE(element("fsNotice").hidden);
    frame(g, 5500);
    EXPECT_TRUE(element("fsNotice").hidden);
  }
}

PadState pad(float leftY, float rightY, float rightTrigger = 0, float leftTrigger = 0) {
  PadState s;
  s.connected = true;
  s.axes = {0, leftY, 0, rightY};
  s.buttons[static_cast<int>(PadButton::RightTrigger)] = rightTrigger;
  s.buttons[static_cast<int>(PadButton::LeftTrigger)] = leftTrigger;
  return s;
}

TEST(Gamepad, SticksDriveTheTracksOutsideTheDeadZone) {
  struct Case {
    float leftY, rightY;
    double left, right;
  };
  const Case table[] = {
      {0.1f, -0.14f, 0, 0},  // resting a little off centre
      {-1, -1, 1, 1},        // both forward
      {-0.6f, 0.6f, 0.6, -0.6},
      {1, 0.2f, -1, -0.2},
  };
  for (const Case& c : table) {
    const PadActions a = padActions(PadState{}, pad(c.leftY, c.rightY));
    EXPECT_NEAR(a.tracks[0], c.left, 1e-6) << c.leftY;
    EXPECT_NEAR(a.tracks[1], c.right, 1e-6) << c.rightY;
  }
}

TEST(Gamepad, ButtonsActOnTheEdgeOfAPress) {
  const PadState rest = pad(0, 0);
  const PadState pulled = pad(0, 0, 0.8f);
  EXPECT_TRUE(padActions(rest, pulled).cannonDown);
  EXPECT_FALSE(padActions(pulled, pulled).cannonDown);  // held: no second press
  EXPECT_TRUE(padActions(pulled, rest).cannonUp);
  EXPECT_FALSE(padActions(rest, pad(0, 0, 0.3f)).cannonDown);  // a light touch is no pull
  EXPECT_TRUE(padActions(rest, pad(0, 0, 0, 1)).rocketDown);
  PadState start = rest;
  start.buttons[static_cast<int>(PadButton::Start)] = 1;
  EXPECT_TRUE(padActions(rest, start).pause);
  EXPECT_FALSE(padActions(start, start).pause);
  // A pad that goes away lets go of what it held.
  EXPECT_TRUE(padActions(pulled, PadState{}).cannonUp);
}

TEST(Gamepad, TriggerFiresOncePerPullAndTheSticksDrive) {
  fakehost::reset();
  Game g;
  startUp(g, 5);
  g.page.ranking.callsign = "TESTER";  // as if confirmed in the callsign gate
  launchMission(g, 0);
  endLanding(g);  // straight into play
  const auto shots = [&] { return g.sector.shots.size(); };
  applyPad(g, pad(-1, -1, 1));
  EXPECT_EQ(shots(), 1u);
  EXPECT_EQ(g.input.sticks, (std::array<double, 2>{1, 1}));
  g.sector.p.cool = 0;  // reloaded, yet a trigger still held fires only from the step
  applyPad(g, pad(-1, -1, 1));
  EXPECT_EQ(shots(), 1u);
  EXPECT_TRUE(g.input.keys.has(HeldKey::CannonFire));
  applyPad(g, pad(0, 0, 0));
  EXPECT_FALSE(g.input.keys.has(HeldKey::CannonFire));
  EXPECT_EQ(g.input.sticks, (std::array<double, 2>{0, 0}));
  PadState start = pad(0, 0);
  start.buttons[static_cast<int>(PadButton::Start)] = 1;
  applyPad(g, start);
  EXPECT_TRUE(g.run.paused);
  applyPad(g, pad(-1, -1, 1));  // paused: neither drive nor fire is taken
  EXPECT_EQ(g.input.sticks, (std::array<double, 2>{0, 0}));
  EXPECT_TRUE(g.input.keys.empty());
}

}  // namespace
}  // namespace game

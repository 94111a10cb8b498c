// The keyboard, the mouse, the touch sticks and the console buttons, driven
// through the page's event path as the host forwards them.
#include "frontend/controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fake_host.h"
#include "frontend/sticks.h"
#include "game/game.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace game {
namespace {

int pointerFlags(PointerType type, int button, int id) {
  return (static_cast<int>(type) << 7) | ((button + 1) << 9) | (id << 13);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["leftStick"].cssHeight = 100;
    fakehost::state().elements["rightStick"].cssHeight = 100;
    startUp(g, 99);
    g.page.ranking.callsign = "TESTER";  // as if confirmed in the callsign gate
    launchMission(g, 0);
    endLanding(g);  // straight into play
  }
  bool send(const std::string& type, const std::string& target, const std::string& key = "",
            int flags = 0, double x = 0, double y = 0) {
    return handleEvent(g, PageEvent{type, target, key, x, y, flags});
  }
  bool key(const std::string& k, int flags = 0) { return send("keydown", "", k, flags); }
  void keyUp(const std::string& k) { send("keyup", "", k); }
  void mouse(const std::string& type, const std::string& target, int button) {
    send(type, target, "", pointerFlags(PointerType::Mouse, button, 1));
  }
  std::size_t playerShots() const {
    std::size_t n = 0;
    for (const Shot& s : g.sector.shots) n += s.owner ? 1 : 0;
    return n;
  }
  fakehost::Element& element(const std::string& id) { return fakehost::state().elements[id]; }
  // The knob's offset in pixels, read from its transform "translateY(<n>px)".
  double knobTravel(const std::string& id) {
    const std::string t = element(id).style["transform"];
    EXPECT_EQ(t.rfind("translateY(", 0), 0u) << t;
    return std::stod(t.substr(11));
  }
  Game g;
};

TEST_F(Controls, HeldKeysAreRecordedOnlyInLivePlayAndReleasedInEveryMode) {
  struct Case {
    const char* what;
    void (*setUp)(Game&);
    bool recorded;
  };
  const Case table[] = {
      {"play", [](Game&) {}, true},
      {"paused", [](Game& s) { s.run.paused = true; }, false},
      {"dead", [](Game& s) { s.run.dead = true; }, false},
      {"menu", [](Game& s) { s.page.mode = Mode::Demo; }, false},
      {"score dialog", [](Game& s) { s.page.scoreDialogOpen = true; }, false},
  };
  for (const Case& c : table) {
    launchMission(g, 0);
    endLanding(g);  // straight into play
    c.setUp(g);
    key("w");
    key("arrowleft");
    EXPECT_EQ(g.input.keys.has(HeldKey::W), c.recorded) << c.what;
    EXPECT_EQ(g.input.keys.has(HeldKey::ArrowLeft), c.recorded) << c.what;
    g.page.mode = Mode::Demo;  // a keyup is honoured whatever the mode
    keyUp("w");
    keyUp("arrowleft");
    EXPECT_TRUE(g.input.keys.empty()) << c.what;
  }
  // Keys typed into a field are the field's.
  launchMission(g, 0);
  endLanding(g);  // straight into play
  send("keydown", "levelInput", "w", EVENT_EDITABLE_TARGET);
  EXPECT_TRUE(g.input.keys.empty());
}

TEST_F(Controls, HoldingSpaceFiresOnceAndAutoRepeatAddsNoShots) {
  EXPECT_TRUE(key(" "));
  EXPECT_EQ(playerShots(), 1u);
  for (int i = 0; i < 5; ++i) key(" ", EVENT_REPEAT);
  EXPECT_EQ(playerShots(), 1u);
  EXPECT_TRUE(g.input.keys.has(HeldKey::Space));
  // Released and pressed again before the reload: the press is refused by the cannon.
  keyUp(" ");
  key(" ");
  EXPECT_EQ(playerShots(), 1u);
}

TEST_F(Controls, FireKeysSelectTheirWeaponAndBSkipsAMissingLaser) {
  key("m");
  EXPECT_EQ(g.sector.weapon, Weapon::Rocket);
  keyUp("m");
  key(" ");
  EXPECT_EQ(g.sector.weapon, Weapon::Cannon);
  keyUp(" ");
  key("x");  // no laser installed: nothing changes
  EXPECT_EQ(g.sector.weapon, Weapon::Cannon);
  keyUp("x");
  key("b");
  EXPECT_EQ(g.sector.weapon, Weapon::Rocket);
  EXPECT_EQ(element("weaponMode").text, "ROCKET [B]");
  EXPECT_EQ(element("weaponMode").aria["aria-pressed"], "true");
  key("b");
  EXPECT_EQ(g.sector.weapon, Weapon::Cannon);
  EXPECT_TRUE(element("laser").hidden);
  g.sector.p.laserReady = true;
  key("b");
  key("b");
  EXPECT_EQ(g.sector.weapon, Weapon::Laser);
  EXPECT_EQ(element("weaponMode").text, "LASER [B]");
  EXPECT_FALSE(element("laser").hidden);
}

TEST_F(Controls, WeaponAndZoomKeysActWhilePausedAndPIsOncePerPress) {
  key("p");
  ASSERT_TRUE(g.run.paused);
  EXPECT_EQ(element("pause").text, "▶ [P]");
  key("p", EVENT_REPEAT);
  EXPECT_TRUE(g.run.paused);
  key("b");
  key("z");
  EXPECT_EQ(g.sector.weapon, Weapon::Rocket);
  EXPECT_EQ(g.sector.zoomTarget, 2.5);
  key("z", EVENT_REPEAT);
  EXPECT_EQ(g.sector.zoomTarget, 2.5);
  key("p");
  EXPECT_FALSE(g.run.paused);
  EXPECT_EQ(element("pause").text, "II [P]");
}

TEST_F(Controls, DeviceKeysAndButtonsActOnceASectorAndOnlyInLivePlay) {
  key("p");
  key("c");
  key("g");
  EXPECT_FALSE(g.sector.devices.plasmaUsed);
  EXPECT_FALSE(g.sector.devices.ghostUsed);
  key("p");
  frame(g, g.page.last + 1000.0 / 60);
  EXPECT_FALSE(element("plasmaMode").disabled);
  EXPECT_EQ(element("plasmaStatus").text, "1 / 1");
  EXPECT_EQ(element("ghostMode").text, "GHOST [G]");

  key("c");
  EXPECT_TRUE(g.sector.devices.plasmaUsed);
  send("click", "ghostMode");
  ASSERT_TRUE(g.sector.devices.ghost);
  frame(g, g.page.last + 1000.0 / 60);
  EXPECT_TRUE(element("plasmaMode").disabled);
  EXPECT_EQ(element("plasmaStatus").text, "DEPLETED");
  EXPECT_TRUE(element("ghostMode").disabled);
  EXPECT_EQ(element("ghostMode").text, "GHOST 12s");

  const std::string pulse = g.sector.defenseLine.text;
  key("c");
  send("click", "plasmaMode");
  EXPECT_EQ(g.sector.defenseLine.text, pulse);  // a second press does nothing
  g.sector.devices.ghost->end = g.run.clock;
  frame(g, g.page.last + 1000.0 / 60);
  EXPECT_EQ(element("ghostMode").text, "GHOST USED");
}

TEST_F(Controls, ZoomByKeyAndWheelStaysWithinOneToThree) {
  key("z");
  EXPECT_EQ(element("zoomMode").text, "×2.5 [Z]");
  EXPECT_EQ(element("zoomMode").aria["aria-pressed"], "true");
  EXPECT_FALSE(element("zoomMode").disabled);
  key("z");
  EXPECT_EQ(g.sector.zoomTarget, 1);
  EXPECT_EQ(element("zoomMode").text, "ZOOM [Z]");
  struct Case {
    double deltaY;
    int mode;
    double expected;
  };
  const Case table[] = {
      {-100, 0, std::exp(0.2)},       // pixels
      {-5, 1, std::exp(0.2 * 0.8)},   // lines of 16 px
      {-10000, 0, 3},                 // clamped at the top
      {10000, 0, 1},                  // and at the bottom
      {-1, 2, std::exp(0.002 * 420)}  // a page is the canvas height
  };
  for (const Case& c : table) {
    g.sector.zoomTarget = 1;
    EXPECT_TRUE(send("wheel", "c", "", 0, c.deltaY, c.mode));
    EXPECT_NEAR(g.sector.zoomTarget, c.expected, 1e-9) << c.deltaY << " mode " << c.mode;
    EXPECT_EQ(g.sector.zoomOn, g.sector.zoomTarget > 1.01);
  }
  g.run.paused = true;
  g.sector.zoomTarget = 1;
  EXPECT_FALSE(send("wheel", "c", "", 0, -100, 0));
  EXPECT_EQ(g.sector.zoomTarget, 1);
}

TEST_F(Controls, QuitDialogHoldsEveryKeyAndRestoresThePause) {
  key("w");
  key("escape");
  const QuitDialog& quit = g.page.console.quit;
  ASSERT_TRUE(quit.open);
  EXPECT_TRUE(g.run.paused);
  EXPECT_TRUE(g.input.keys.empty());
  EXPECT_FALSE(element("quitMission").hidden);
  EXPECT_TRUE(element("controls").inert);
  EXPECT_TRUE(element("quitNo").focused);
  // Nothing else acts while it is open: not P, not F, not the drive keys.
  key("p");
  key("f");
  key("w");
  key("b");
  EXPECT_TRUE(g.run.paused);
  EXPECT_TRUE(fakehost::state().fullscreenRequests.empty());
  EXPECT_TRUE(g.input.keys.empty());
  EXPECT_EQ(g.sector.weapon, Weapon::Cannon);
  key("tab");
  EXPECT_TRUE(element("quitYes").focused);
  key("tab");
  EXPECT_TRUE(element("quitNo").focused);
  key("n");
  EXPECT_FALSE(quit.open);
  EXPECT_FALSE(g.run.paused);  // it was running when the dialog opened
  EXPECT_TRUE(element("quitMission").hidden);
  EXPECT_FALSE(element("controls").inert);
  EXPECT_EQ(g.page.mode, Mode::Play);

  // Opened while paused, staying keeps the pause.
  key("p");
  key("r");
  ASSERT_TRUE(quit.open);
  key("escape");
  EXPECT_TRUE(g.run.paused);
}

TEST_F(Controls, QuitKeysActOncePerPressAndYesLeavesForTheMenu) {
  key("escape", EVENT_REPEAT);  // a held key from before: no dialog
  EXPECT_FALSE(g.page.console.quit.open);
  key("escape");
  key("enter");  // NO has the focus
  EXPECT_FALSE(g.page.console.quit.open);
  EXPECT_EQ(g.page.mode, Mode::Play);
  key("escape");
  key("escape", EVENT_REPEAT);  // the repeat of the opening press does not close it
  EXPECT_TRUE(g.page.console.quit.open);
  key("tab");
  key("enter", EVENT_REPEAT);
  EXPECT_TRUE(g.page.console.quit.open);
  key("enter");
  EXPECT_FALSE(g.page.console.quit.open);
  EXPECT_EQ(g.page.mode, Mode::Demo);
  EXPECT_FALSE(element("menu").hidden);

  // Clicks work the same way; a dead player gets no dialog.
  launchMission(g, 0);
  endLanding(g);  // straight into play
  send("click", "reset");
  ASSERT_TRUE(g.page.console.quit.open);
  send("click", "quitYes");
  EXPECT_EQ(g.page.mode, Mode::Demo);
  launchMission(g, 0);
  endLanding(g);  // straight into play
  g.run.dead = true;
  key("escape");
  EXPECT_FALSE(g.page.console.quit.open);
}

TEST(StickValue, FullTravelAt35PercentAndADeadZoneAroundTheCentre) {
  struct Case {
    double y, expected;
  };
  const Case table[] = {
      {50, 0},         {50 - 3.1, 0},  // within 9 % of full travel
      {50 - 3.5, 0.1}, {15, 1},       {0, 1}, {85, -1}, {100, -1}, {32.5, 0.5},
  };
  for (const Case& c : table) EXPECT_NEAR(stickValue(c.y, 100), c.expected, 1e-12) << c.y;
  EXPECT_EQ(stickValue(10, 0), 0);
  EXPECT_EQ(stickValue(NAN, 100), 0);
}

TEST_F(Controls, EachStickFollowsOnlyTheFingerThatGrabbedIt) {
  const int first = pointerFlags(PointerType::Touch, 0, 7);
  const int second = pointerFlags(PointerType::Touch, 0, 8);
  EXPECT_TRUE(send("pointerdown", "leftStick", "", first, 40, 15));
  EXPECT_EQ(g.input.sticks[0], 1);
  EXPECT_NEAR(knobTravel("leftKnob"), -28, 1e-9);  // 28 % of the 100 px stick, upwards
  EXPECT_EQ(element("leftStick").aria["aria-valuenow"], "100");
  EXPECT_FALSE(send("pointerdown", "leftStick", "", second, 40, 85));
  send("pointermove", "leftStick", "", second, 40, 85);
  EXPECT_EQ(g.input.sticks[0], 1);
  send("pointermove", "leftStick", "", first, 40, 67.5);
  EXPECT_NEAR(g.input.sticks[0], -0.5, 1e-12);
  // The right stick is independent: a second finger drives it.
  EXPECT_TRUE(send("pointerdown", "rightStick", "", second, 40, 32.5));
  EXPECT_NEAR(g.input.sticks[1], 0.5, 1e-12);
  send("lostpointercapture", "leftStick", "", first);
  EXPECT_EQ(g.input.sticks[0], 0);
  EXPECT_FALSE(g.input.stickOwners[0]);
  EXPECT_EQ(element("leftKnob").style["transform"], "translateY(0px)");
  EXPECT_EQ(element("leftStick").aria["aria-valuenow"], "0");
  EXPECT_NEAR(g.input.sticks[1], 0.5, 1e-12);
  // Lifting the first finger frees the stick even though another finger is down.
  send("pointerup", "rightStick", "", second);
  EXPECT_EQ(g.input.sticks[1], 0);
}

TEST_F(Controls, MouseButtonsHoldCannonOrRocketAndLetGoAnywhere) {
  mouse("pointerdown", "c", 0);
  EXPECT_EQ(playerShots(), 1u);
  EXPECT_TRUE(g.input.keys.has(HeldKey::CannonFire));
  EXPECT_TRUE(element("fire").classes.count("active"));
  mouse("pointerdown", "c", 2);
  EXPECT_EQ(g.sector.weapon, Weapon::Rocket);
  EXPECT_FALSE(g.input.keys.has(HeldKey::CannonFire));  // the other button's hold ends
  EXPECT_TRUE(g.input.keys.has(HeldKey::RocketFire));
  mouse("pointerup", "menu", 2);  // released over something else
  EXPECT_FALSE(g.input.keys.has(HeldKey::RocketFire));
  mouse("pointerdown", "c", 0);
  send("pointerleave", "c", "", pointerFlags(PointerType::Mouse, -1, 1));
  EXPECT_FALSE(g.input.keys.has(HeldKey::CannonFire));
  // The middle button, a pen, and touches with the cannon selected fire nothing.
  EXPECT_FALSE(send("pointerdown", "c", "", pointerFlags(PointerType::Mouse, 1, 1)));
  EXPECT_FALSE(send("pointerdown", "c", "", pointerFlags(PointerType::Pen, 0, 2)));
  EXPECT_FALSE(send("pointerdown", "c", "", pointerFlags(PointerType::Touch, 0, 3)));
  EXPECT_TRUE(g.input.keys.empty());
  // The context menu is the game's in play only, over the scene and the console.
  EXPECT_TRUE(send("contextmenu", "c"));
  EXPECT_TRUE(send("contextmenu", "leftStick"));
  g.page.mode = Mode::Demo;
  EXPECT_FALSE(send("contextmenu", "c"));
}

TEST_F(Controls, FireButtonsHoldWhilePressedAndNotWhilePaused) {
  const int finger = pointerFlags(PointerType::Touch, 0, 4);
  EXPECT_TRUE(send("pointerdown", "fire", "", finger));
  EXPECT_TRUE(g.input.keys.has(HeldKey::CannonFire));
  EXPECT_TRUE(element("fire").classes.count("active"));
  send("pointercancel", "fire", "", finger);
  EXPECT_FALSE(g.input.keys.has(HeldKey::CannonFire));
  EXPECT_FALSE(element("fire").classes.count("active"));
  g.run.paused = true;
  EXPECT_TRUE(send("pointerdown", "rocket", "", finger));
  EXPECT_TRUE(g.input.keys.empty());
}

TEST_F(Controls, LosingFocusReleasesEverythingAndPausesTheMission) {
  struct Case {
    const char* type;
    int flags;
  };
  const Case table[] = {{"blur", 0}, {"visibilitychange", EVENT_DOCUMENT_HIDDEN}};
  for (const Case& c : table) {
    launchMission(g, 0);
    endLanding(g);  // straight into play
    key("w");
    send("pointerdown", "leftStick", "", pointerFlags(PointerType::Touch, 0, 5), 40, 20);
    ASSERT_NE(g.input.sticks[0], 0);
    send(c.type, "", "", c.flags);
    EXPECT_TRUE(g.input.keys.empty()) << c.type;
    EXPECT_EQ(g.input.sticks[0], 0) << c.type;
    EXPECT_TRUE(g.run.paused) << c.type;
    EXPECT_EQ(element("pause").text, "▶ [P]");
    key("p");
    EXPECT_FALSE(g.run.paused) << c.type;
  }
  // Becoming visible again, or the blur of one element, changes nothing.
  send("visibilitychange", "", "", 0);
  send("blur", "levelInput");
  EXPECT_FALSE(g.run.paused);
}

TEST_F(Controls, HeldKeysDriveTheTank) {
  key("w");
  for (int i = 1; i <= 60; ++i) frame(g, 1000 + i * 1000.0 / 60);
  EXPECT_GT(g.sector.p.z, 5);
  keyUp("w");
  const double heading = g.sector.p.a;
  key("q");
  key("l");
  for (int i = 61; i <= 90; ++i) frame(g, 1000 + i * 1000.0 / 60);
  EXPECT_GT(g.sector.p.a, heading + 0.3);  // left track forward, right back: a right turn
}

}  // namespace
}  // namespace game

#include "base/dom.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_host.h"

namespace game {
namespace {

class Mirror : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  static std::vector<std::string> writes() { return fakehost::state().domWrites; }
  DomMirror m;
};

TEST_F(Mirror, RepeatedTextIsWrittenOnceAndEveryChangeGoesThrough) {
  setText(m, "pause", "II [P]");
  setText(m, "pause", "II [P]");
  setText(m, "pause", std::string("▶ [P]"));
  setText(m, "pause", "▶ [P]");
  setText(m, "pause", "II [P]");  // back to an earlier text is still a change
  setText(m, "score", "II [P]");  // same text, other element
  EXPECT_EQ(writes(), (std::vector<std::string>{"setText pause", "setText pause", "setText pause",
                                                "setText score"}));
  EXPECT_EQ(fakehost::state().elements["pause"].text, "II [P]");
}

TEST_F(Mirror, FirstWriteAlwaysGoesThroughEvenWhenItMatchesTheDefault) {
  // The page's markup may start an element hidden, inert, with a class or with
  // text; the mirror cannot know, so its first word on each is never skipped.
  setText(m, "title", "");
  setHidden(m, "dialog", false);
  setInert(m, "dialog", false);
  setClass(m, "game", "menuMode", false);
  EXPECT_EQ(writes(), (std::vector<std::string>{"setText title", "setHidden dialog",
                                                "setInert dialog", "setClass game menuMode"}));
}

TEST_F(Mirror, ClassesAreTrackedPerElementAndClassName) {
  setClass(m, "game", "menuMode", true);
  setClass(m, "game", "introMode", true);  // another class on the same element
  setClass(m, "hud", "menuMode", true);    // the same class on another element
  setClass(m, "game", "menuMode", true);
  setClass(m, "hud", "menuMode", true);
  setClass(m, "game", "menuMode", false);
  setClass(m, "game", "menuMode", false);
  EXPECT_EQ(writes(),
            (std::vector<std::string>{"setClass game menuMode", "setClass game introMode",
                                      "setClass hud menuMode", "setClass game menuMode"}));
  const auto& classes = fakehost::state().elements["game"].classes;
  EXPECT_EQ(classes, (std::set<std::string>{"introMode"}));
}

TEST_F(Mirror, HiddenAndInertAreRememberedApart) {
  setHidden(m, "scoreEntry", true);
  setInert(m, "scoreEntry", true);  // not skipped because hidden was just set true
  setHidden(m, "scoreEntry", true);
  setInert(m, "scoreEntry", true);
  setInert(m, "scoreEntry", false);
  setHidden(m, "scoreEntry", false);
  EXPECT_EQ(writes(), (std::vector<std::string>{"setHidden scoreEntry", "setInert scoreEntry",
                                                "setInert scoreEntry", "setHidden scoreEntry"}));
  EXPECT_FALSE(fakehost::state().elements["scoreEntry"].hidden);
  EXPECT_FALSE(fakehost::state().elements["scoreEntry"].inert);
}

TEST_F(Mirror, AriaStyleAndDisabledAreTrackedPerElementAndName) {
  setAria(m, "leftStick", "aria-valuenow", "0");
  setAria(m, "leftStick", "aria-valuenow", "0");
  setAria(m, "leftStick", "aria-valuenow", "-42");
  setAria(m, "rightStick", "aria-valuenow", "-42");  // same value, other element
  setAria(m, "zoomMode", "aria-pressed", "true");
  setStyle(m, "leftKnob", "transform", "translateY(0px)");
  setStyle(m, "leftKnob", "transform", "translateY(0px)");
  setStyle(m, "leftKnob", "cursor", "translateY(0px)");  // another property of the element
  setDisabled(m, "zoomMode", false);
  setDisabled(m, "zoomMode", false);
  setDisabled(m, "zoomMode", true);
  EXPECT_EQ(writes(), (std::vector<std::string>{
                          "setAria leftStick aria-valuenow", "setAria leftStick aria-valuenow",
                          "setAria rightStick aria-valuenow", "setAria zoomMode aria-pressed",
                          "setStyle leftKnob transform", "setStyle leftKnob cursor",
                          "setDisabled zoomMode", "setDisabled zoomMode"}));
  EXPECT_EQ(fakehost::state().elements["leftStick"].aria["aria-valuenow"], "-42");
  EXPECT_TRUE(fakehost::state().elements["zoomMode"].disabled);
}

}  // namespace
}  // namespace game

// The callsign gate between the menu and every mission, driven by page events.
#include "frontend/commander_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake_host.h"
#include "game/game.h"
#include "ranking/records.h"
#include "shell/events.h"
#include "shell/loop.h"

namespace game {
namespace {

// The limit of eight counts kept letters, not typed characters: the first row has twelve
// characters, loses the hyphen, the space and two digits, and still yields all eight letters. A
// letter outside A to Z is dropped, not turned into its plain form.
TEST(FilterCallsign, KeepsLettersUpperCasedAndAtMostEight) {
  const struct {
    const char* typed;
    const char* kept;
  } table[] = {
      {"ab-c d1ef9gh", "ABCDEFGH"},
      {"abcdefghi", "ABCDEFGH"},
      {"ALPHA", "ALPHA"},
      {"zoë", "ZO"},
      {"<b>x</b>", "BXB"},
      {"", ""},
      {"12345", ""},
  };
  for (const auto& c : table) EXPECT_EQ(filterCallsign(c.typed), c.kept) << c.typed;
}

// Drives the gate through handleEvent and reads the results from the game and from the fake host's
// elements. The host state is shared between tests, so it is reset before startUp; the other order
// would wipe what startUp had set up.
class Gate : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    startUp(g, 7);
  }
  bool click(const char* id) { return handleEvent(g, {"click", id, "", 0, 0, 0}); }
  void key(const char* k) { handleEvent(g, {"keydown", "", k, 0, 0, 0}); }
  // The text is the field's whole content after the edit, not just the character added.
  void input(const char* id, const std::string& text) {
    handleEvent(g, {"input", id, "", 0, 0, 0, text});
  }
  fakehost::Element& element(const char* id) { return fakehost::state().elements[id]; }
  // Both confirm buttons must always agree, so every query checks that first and then answers for
  // the pair.
  bool buttonsEnabled() {
    EXPECT_EQ(element("commanderLocal").disabled, element("commanderConfirm").disabled);
    return !element("commanderLocal").disabled;
  }
  // The write log keeps growing during a test, so callers compare two counts instead of expecting
  // an absolute one.
  int valueWrites(const char* id) {
    const std::string entry = std::string("setValue ") + id;
    const auto& writes = fakehost::state().domWrites;
    return static_cast<int>(std::count(writes.begin(), writes.end(), entry));
  }
  Game g;
};

TEST_F(Gate, TypingKeepsTheFilteredTextAndFiveLettersEnableBothButtons) {
  click("startMission");
  ASSERT_TRUE(g.page.gate.open);
  EXPECT_FALSE(buttonsEnabled());
  const int before = valueWrites("callsign");
  input("callsign", "ab-c");
  EXPECT_EQ(element("callsign").value, "ABC");
  EXPECT_FALSE(buttonsEnabled());
  // Four letters are one short of the minimum, although the lower-case one does count.
  input("callsign", "ABCd");
  EXPECT_FALSE(buttonsEnabled());
  input("callsign", "ABCDe");
  EXPECT_TRUE(buttonsEnabled());
  const int rewrites = valueWrites("callsign") - before;
  // This text already equals its filtered form, so the field must not be written again.
  input("callsign", "ABCDE");
  EXPECT_EQ(valueWrites("callsign") - before, rewrites) << "plain capitals are left as typed";
  input("callsign", "ABCDEFGHI");
  EXPECT_EQ(element("callsign").value, "ABCDEFGH");
  EXPECT_TRUE(buttonsEnabled());
}

TEST_F(Gate, StartMissionWaitsForTheGateAndPlayLocalLaunchesTheChosenLevel) {
  // The menu counts sectors from 1 and run.level from 0, so 250 launches level 249.
  input("levelInput", "250");
  click("startMission");
  EXPECT_EQ(g.page.mode, Mode::Demo) << "the demo runs on behind the gate";
  EXPECT_FALSE(element("commanderGate").hidden);
  EXPECT_TRUE(element("menu").inert);
  EXPECT_TRUE(element("callsign").selected);
  // Nothing closes the gate but a valid confirmation.
  click("commanderLocal");
  key("escape");
  EXPECT_TRUE(g.page.gate.open);
  EXPECT_EQ(g.page.mode, Mode::Demo);

  input("callsign", "delta");
  click("commanderLocal");
  EXPECT_FALSE(g.page.gate.open);
  EXPECT_TRUE(element("commanderGate").hidden);
  EXPECT_FALSE(element("menu").inert);
  EXPECT_EQ(g.page.mode, Mode::Intro) << "the landing begins";
  EXPECT_EQ(g.run.level, 249);
  EXPECT_EQ(g.run.runStart, 249);
  EXPECT_EQ(g.run.runCommander, "DELTA");
  // commanderLocal starts an offline run, while commanderConfirm, in the tests below, starts an
  // online one.
  EXPECT_FALSE(g.run.runOnline);
  // Only the name is stored; the choice of local or online play is not part of the entry.
  EXPECT_EQ(fakehost::state().storage[CALL_KEY], R"({"name":"DELTA"})");
  EXPECT_EQ(element("commanderBadge").text, "CALLSIGN: DELTA");
  // The launch uses up the pending request, so none is left for a later confirmation.
  EXPECT_FALSE(g.page.ranking.requestedMission.has_value());
}

TEST_F(Gate, NewGameStartsAtTheFirstSectorOfANewCampaignDrawnAtLaunch) {
  // Any number but 1 will do here: it shows that newGame overwrites the level chosen before.
  input("levelInput", "40");
  const uint32_t seed = g.page.campaignSeed;
  click("newGame");
  EXPECT_EQ(element("levelInput").value, "1");
  EXPECT_EQ(g.page.campaignSeed, seed) << "the seed stays until the mission launches";
  input("callsign", "ECHOES");
  click("commanderConfirm");
  EXPECT_EQ(g.page.mode, Mode::Intro);
  EXPECT_EQ(g.run.level, 0);
  EXPECT_NE(g.page.campaignSeed, seed);
  EXPECT_TRUE(g.run.runOnline);
}

TEST_F(Gate, TheCallsignButtonChangesTheCommanderWithoutAMission) {
  // The badge opens the same gate with no mission requested, so confirming leads back to the menu
  // instead of a landing.
  click("commanderBadge");
  ASSERT_TRUE(g.page.gate.open);
  input("callsign", "FOXTROT");
  click("commanderConfirm");
  EXPECT_EQ(g.page.mode, Mode::Demo);
  EXPECT_FALSE(element("menu").hidden);
  EXPECT_EQ(g.page.ranking.callsign, "FOXTROT");
  EXPECT_TRUE(g.page.ranking.rankOnline);
  EXPECT_EQ(g.page.ranking.identityVersion, 1u);
  // No ranking service answers yet: the exchange that follows fails.
  EXPECT_EQ(g.page.ranking.rankState, RankState::Offline);
}

TEST_F(Gate, AMissionKeepsTheIdentityItLaunchedWith) {
  click("startMission");
  input("callsign", "GOLFER");
  click("commanderConfirm");
  ASSERT_EQ(g.page.mode, Mode::Intro);
  // The launch copied the callsign and the online flag into the run, so changing the page's
  // identity afterwards must leave the run's copy alone.
  g.page.ranking.callsign = "HOTEL";
  g.page.ranking.rankOnline = false;
  EXPECT_EQ(g.run.runCommander, "GOLFER");
  EXPECT_TRUE(g.run.runOnline);
}

TEST_F(Gate, LaunchIsRefusedWhileTheGateIsOpenOrWithoutAValidCallsign) {
  EXPECT_FALSE(launchMission(g, 3)) << "no callsign yet";
  // Five letters, but in lower case: launchMission checks the callsign as it stands and does not
  // filter it first.
  g.page.ranking.callsign = "abcde";
  EXPECT_FALSE(launchMission(g, 3));
  g.page.ranking.callsign = "INDIA";
  // The callsign is valid by now, which leaves the open gate as the only reason to refuse.
  click("startMission");
  EXPECT_FALSE(launchMission(g, 3)) << "the gate is open";
  EXPECT_EQ(g.page.mode, Mode::Demo);
  // Confirming through the gate still launches, so the earlier refusals left nothing behind that
  // blocks a start.
  input("callsign", "INDIA");
  click("commanderLocal");
  EXPECT_EQ(g.page.mode, Mode::Intro);
}

}  // namespace
}  // namespace game

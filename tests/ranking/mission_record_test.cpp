// A mission from the menu to its record: the local table, the submission queue,
// the score dialog and the ranking table, driven by page events as the page
// sends them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/destruction.h"
#include "combat/sector_flow.h"
#include "fake_host.h"
#include "game/game.h"
#include "ranking/ranking.h"
#include "ranking/records.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace game {
namespace {

// One page of the game: a game record and the events its page would send.
struct Page {
  std::unique_ptr<Game> g = std::make_unique<Game>();  // large; kept off the stack
  double t = 0;

  // startUp reads the stored lists and callsign, so a test that needs stored data must put it into
  // the fake host before it creates a Page.
  Page() { startUp(*g, 42); }
  bool click(const char* id) { return handleEvent(*g, {"click", id, "", 0, 0, 0}); }
  void key(const char* k) { handleEvent(*g, {"keydown", "", k, 0, 0, 0}); }
  void input(const char* id, const std::string& text) {
    handleEvent(*g, {"input", id, "", 0, 0, 0, text});
  }
  // Each frame moves the page's time on by 16 before it is passed in, so successive frames never
  // see the same time.
  void frame() { game::frame(*g, t += 16); }
  // START MISSION at this level, through the gate with the given button.
  void fly(const std::string& level, const char* button = "commanderLocal",
           const char* callsign = "ALPHA") {
    // Follows the order of the page: the level is typed in the menu, START MISSION opens the gate,
    // and the gate takes the callsign. The button decides between a local mission (commanderLocal)
    // and a global one (commanderConfirm).
    input("levelInput", level);
    click("startMission");
    input("callsign", callsign);
    click(button);
    endLanding(*g);  // the landing's last frame: play begins
  }
  // A fatal hit, then frames until the destruction sequence has played.
  void destroyTank() {
    // Stops as soon as the destruction sequence is over. The tests step at least one more frame
    // before they look at the score dialog.
    damagePlayer(*g, 1000);
    while (destructionRunning(*g)) frame();
  }
  // The quit dialog's way out: Esc, then Y.
  void leave() {
    key("escape");
    key("y");
  }
};

fakehost::Element& element(const char* id) {
  return fakehost::state().elements[id];
}

// Resets the fake host before each test, so no storage or page elements carry over, and fixes the
// wall clock so that a row's date can be compared exactly.
class MissionRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().wallClock = 1.75e12;
  }
};

TEST_F(MissionRecord, LeavingAMissionRecordsOneRowAndTheMenuOffersItsStartLevel) {
  Page page;
  page.fly("12");
  Game& g = *page.g;
  ASSERT_EQ(g.page.mode, Mode::Play);
  // The menu counts levels from 1 and the run from 0, so "12" typed in gives 11 here.
  EXPECT_EQ(g.run.level, 11);
  EXPECT_TRUE(element("menu").hidden);
  // The fraction is dropped when the row is made: 350.7 is stored as 350. Likewise level 14,
  // counted from 0, is stored as 15.
  g.run.score = 350.7;
  g.run.level = 14;  // three sectors cleared on the way
  page.leave();
  EXPECT_EQ(g.page.mode, Mode::Demo);
  EXPECT_FALSE(g.page.scoreDialogOpen) << "leaving records without the dialog";
  EXPECT_TRUE(element("scoreEntry").hidden);
  EXPECT_EQ(element("levelInput").value, "12") << "the start level, not the level reached";

  const std::vector<ScoreRow> rows = rowsLocal(SCORE_KEY);
  ASSERT_EQ(rows.size(), 1u);
  const ScoreRow& r = rows[0];
  EXPECT_EQ(r.name, "ALPHA");
  EXPECT_EQ(r.score, 350);
  EXPECT_EQ(r.start, 12);
  EXPECT_EQ(r.level, 15);
  EXPECT_EQ(r.date, 1.75e12);
  EXPECT_EQ(r.country, "ZZ");
  // The id is 32 lower-case hexadecimal digits. Its value is not compared, only its form.
  EXPECT_EQ(r.id.size(), 32u);
  EXPECT_EQ(r.id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(fakehost::state().storage.count(QUEUE_KEY)) << "a local mission queues nothing";
}

TEST_F(MissionRecord, AScoreOfZeroStoresNoRowButTheDialogShowsZeroPoints) {
  Page page;
  page.fly("3");
  Game& g = *page.g;
  // Below one point: cut to a whole number this is 0, so no row is stored, yet the dialog still
  // opens and shows 0.
  g.run.score = 0.9;
  page.destroyTank();
  page.frame();
  EXPECT_TRUE(g.page.scoreDialogOpen);
  EXPECT_FALSE(element("scoreEntry").hidden);
  EXPECT_EQ(element("finalCallsign").text, "ALPHA");
  EXPECT_EQ(element("entryPoints").text, "0 PTS • LEVEL 3");
  EXPECT_EQ(element("scoreEntryTitle").text, "MISSION END") << "nothing was recorded";
  EXPECT_TRUE(element("submitEntry").focused);
  EXPECT_TRUE(rowsLocal(SCORE_KEY).empty());
}

TEST_F(MissionRecord, ADestroyedTankIsRecordedOnceAndRankingOpensTheTable) {
  Page page;
  page.fly("1");
  Game& g = *page.g;
  g.run.score = 500;
  page.destroyTank();
  // Several frames with the dialog open must not record the mission again, hence the check for
  // exactly one row.
  for (int i = 0; i < 3; ++i) page.frame();
  EXPECT_EQ(rowsLocal(SCORE_KEY).size(), 1u);
  EXPECT_EQ(element("scoreEntryTitle").text, "MISSION END • SCORE RECORDED");
  // Kept to show that a further frame leaves the mission's clock where it was while the dialog is
  // open.
  const double clock = g.run.clock;
  page.key("escape");  // no quit dialog over the score dialog
  EXPECT_FALSE(g.page.console.quit.open);
  page.frame();
  EXPECT_EQ(g.run.clock, clock) << "nothing steps behind the score dialog";

  page.click("submitEntry");
  EXPECT_EQ(g.page.mode, Mode::Demo);
  EXPECT_FALSE(g.page.scoreDialogOpen);
  EXPECT_FALSE(element("results").hidden);
  // The cells are rank, callsign, country, points, start level and level reached, with the last
  // one empty here. A row without a known country, stored as ZZ, is shown as Unknown.
  EXPECT_EQ(
      element("scoreRows").rows,
      (std::vector<std::vector<std::string>>{{"1", "ALPHA", "Unknown", "500", "1", "1", ""}}));

  // MENU returns without the table, and the next mission records again.
  page.fly("1", "commanderLocal");
  // Differs from the first score and is above 0, so this mission must add a second row.
  g.run.score = 20;
  page.destroyTank();
  page.frame();
  page.click("skipEntry");
  EXPECT_TRUE(element("results").hidden);
  EXPECT_EQ(rowsLocal(SCORE_KEY).size(), 2u);
}

// Two open pages share one storage and each holds its lists from load; the
// second page's write must not drop the rows the first one added.
TEST_F(MissionRecord, TwoPagesSharingStorageKeepEachOthersRows) {
  // Both pages are created before either one writes, so the list the second holds in memory lacks
  // the row the first is about to store. Only merging with storage at the time of writing keeps
  // both.
  Page first, second;
  first.fly("1", "commanderLocal", "FIRST");
  first.g->run.score = 100;
  first.leave();
  second.fly("1", "commanderLocal", "SECOND");
  second.g->run.score = 200;
  second.leave();
  // The first page now writes again with a list from before the second page's row, which tests the
  // merge in the other direction.
  first.fly("1", "commanderLocal", "FIRST");
  first.g->run.score = 50;
  first.leave();

  std::vector<std::string> names;
  for (const ScoreRow& r : rowsLocal(SCORE_KEY))
    names.push_back(r.name + std::to_string(int(r.score)));
  // Rows come back with the highest score first. The score is joined to the name to tell the two
  // rows of FIRST apart.
  EXPECT_EQ(names, (std::vector<std::string>{"SECOND200", "FIRST100", "FIRST50"}));
  EXPECT_EQ(first.g->page.ranking.scores.size(), 3u) << "the page's table follows what it merged";
}

TEST_F(MissionRecord, ARefusedWriteKeepsTheRunningPagesTableAndSaysSo) {
  Page page;
  // Set after the page has loaded, so the start is normal and the write on leaving the mission is
  // what fails. The row then lives only in the running page, whose table must still list it.
  fakehost::state().storageFails = true;
  page.fly("1");
  page.g->run.score = 75;
  page.leave();
  page.click("highScores");
  EXPECT_EQ(element("scoreRows").rows.size(), 1u);
  EXPECT_EQ(element("scoreRows").rows[0][1], "ALPHA");
  EXPECT_NE(element("rankStatus").text.find("persistent storage unavailable"), std::string::npos);
}

TEST_F(MissionRecord, GlobalMissionsQueueTheirRowsForSubmission) {
  Page page;
  page.fly("2", "commanderConfirm");
  Game& g = *page.g;
  // The gate's global button must set both the page's ranking choice and the flag of this run.
  EXPECT_TRUE(g.page.ranking.rankOnline);
  EXPECT_TRUE(g.run.runOnline);
  g.run.score = 900;
  page.destroyTank();
  page.frame();
  const std::vector<ScoreRow> queued = rowsLocal(QUEUE_KEY);
  ASSERT_EQ(queued.size(), 1u);
  // The same id in both lists ties the queued row to the local one, so the mission is recorded
  // once and not as two separate results.
  EXPECT_EQ(queued[0].id, rowsLocal(SCORE_KEY).at(0).id);
  EXPECT_EQ(queued[0].name, "ALPHA");
}

// The score dialog's status line shows "only local ranking" unless the mission
// was flown globally, the browser is online and the ranking is not offline.
TEST_F(MissionRecord, TheStatusLineSaysWhenTheRankingIsOnlyLocal) {
  // Each case sets the three conditions together; local is the expected outcome, true as soon as
  // one of them rules out the global ranking.
  const struct {
    const char* what;
    const char* button;
    bool online;
    RankState state;
    bool local;
  } table[] = {
      {"local mission", "commanderLocal", true, RankState::Unknown, true},
      {"global, browser offline", "commanderConfirm", false, RankState::Unknown, true},
      {"global, last exchange failed", "commanderConfirm", true, RankState::Offline, true},
      {"global, never synchronised", "commanderConfirm", true, RankState::LocalOffline, true},
      {"global, online", "commanderConfirm", true, RankState::Unknown, false},
      {"global, synchronised", "commanderConfirm", true, RankState::GlobalOnline, false},
  };
  for (const auto& c : table) {
    // A new host and a new page for each case keep the dialog's text and the ranking state from
    // carrying over.
    fakehost::reset();
    Page page;
    page.fly("1", c.button);
    // The browser's state and the ranking state are changed after take-off and before the dialog
    // opens, so the line must reflect how things stand at the end of the mission.
    fakehost::state().online = c.online;
    page.g->page.ranking.rankState = c.state;
    page.destroyTank();  // no points: nothing is synchronised
    page.frame();
    ASSERT_TRUE(page.g->page.scoreDialogOpen) << c.what;
    // Both the visibility and the text are checked, since a hidden line must be empty as well.
    EXPECT_EQ(element("entryRankStatus").hidden, !c.local) << c.what;
    EXPECT_EQ(element("entryRankStatus").text, c.local ? "only local ranking" : "") << c.what;
  }
}

TEST_F(MissionRecord, StoredCallsignsThatAreNotValidAreIgnoredAtStartUp) {
  // Covers wrong letter case, a refused name, an array instead of an object, a number, markup and
  // text that is not JSON. Each must act as if no callsign were stored, without stopping the
  // start.
  for (const char* record : {R"({"name":"ghost"})", R"({"name":"GHST"})", R"(["GHOST"])",
                             R"({"name":5})", R"({"name":"<b>GHOST</b>"})", "not json"}) {
    fakehost::reset();
    fakehost::state().storage[CALL_KEY] = record;
    Page page;
    EXPECT_EQ(page.g->page.ranking.callsign, "") << record;
    EXPECT_EQ(element("commanderBadge").text, "") << "the badge keeps its markup text";
    // Clicking the badge opens the callsign entry, which must be empty and not prefilled with the
    // refused text.
    page.click("commanderBadge");
    EXPECT_EQ(element("callsign").value, "") << record;
  }
  fakehost::reset();
  // An extra member in the record does no harm as long as the name is valid.
  fakehost::state().storage[CALL_KEY] = R"({"name":"GHOST","other":1})";
  Page page;
  EXPECT_EQ(element("commanderBadge").text, "CALLSIGN: GHOST");
  page.click("startMission");
  EXPECT_EQ(element("callsign").value, "GHOST");
  // The prefilled callsign is selected, so typing replaces it at once.
  EXPECT_TRUE(element("callsign").selected);
}

TEST_F(MissionRecord, TheTableListsValidStoredRowsAsTextOrSaysNoSavedScores) {
  {
    Page page;
    page.click("highScores");
    EXPECT_EQ(element("rankingTitle").text, "LOCAL HIGH SCORES / TOP 100");
    // An empty table is one row with a single cell, which holds the message.
    EXPECT_EQ(element("scoreRows").rows,
              (std::vector<std::vector<std::string>>{{"No saved scores"}}));
    page.click("closeScores");
    EXPECT_TRUE(element("results").hidden);
  }
  fakehost::reset();
  // The first row has the highest score but an invalid name, so it must vanish and not take rank
  // 1. The other two are stored in the wrong order: 30.5 must come before 10. ALPHA's country is
  // markup and must turn into Unknown, while its row stays.
  fakehost::state().storage[SCORE_KEY] = R"([
    {"name":"<img src=x onerror=alert(1)>","score":99999,"start":1,"level":1},
    {"name":"BRAVO","score":10,"start":4,"level":6,"country":"DE"},
    {"name":"ALPHA","score":30.5,"start":1,"level":2,"country":"<b>"}])";
  Page page;
  page.click("highScores");
  // Ranks are numbered after the invalid row is dropped, so ALPHA gets 1. The score 30.5 keeps its
  // fraction, as stored points are shown unrounded.
  EXPECT_EQ(element("scoreRows").rows, (std::vector<std::vector<std::string>>{
                                           {"1", "ALPHA", "Unknown", "30.5", "1", "2", ""},
                                           {"2", "BRAVO", "🇩🇪 DE · Germany", "10", "4", "6", ""}}));
}

}  // namespace
}  // namespace game

// The exchange with the ranking service, driven by page events as the page
// sends them and answered by hand: every request the fake host was asked to
// start is answered with a "fetchdone" event, as the page's network adapter
// would answer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_host.h"
#include "game/game.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/records.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace game {
namespace {

using nlohmann::json;

// An https address on the path that validRankEndpoint accepts, so a Page built without an argument
// has a ranking to talk to. Expected URLs in the tests are this string plus the query.
constexpr char API[] = "https://rank.example/vorlixa/api.php";

// Drives one Game through events and frames while the requests it starts pile up in the fake
// host's global state. The answered index counts into that list, so a Page has to be built after
// fakehost::reset(). A reset under a living Page would leave the index past the end of the list.
struct Page {
  std::unique_ptr<Game> g = std::make_unique<Game>();
  double t = 0;
  std::size_t answered = 0;  // requests before this index have been answered

  // The setting must be in place before startUp, which already starts the leaderboard request when
  // the endpoint is usable. A null pointer leaves the setting absent, which is a different case
  // from storing an empty string.
  explicit Page(const char* endpoint = API) {
    if (endpoint) fakehost::state().settings["rankApi"] = endpoint;
    startUp(*g, 42);
  }
  bool click(const char* id) { return handleEvent(*g, {"click", id, "", 0, 0, 0}); }
  // The text travels in the event's last field, the same one that carries the response body of a
  // "fetchdone".
  void input(const char* id, const std::string& text) {
    handleEvent(*g, {"input", id, "", 0, 0, 0, text});
  }
  void event(const char* type) { handleEvent(*g, {type, "", "", 0, 0, 0}); }
  void frameAt(double ms) { frame(*g, t = ms); }
  // The callsign gate from the menu's badge, confirmed with this button.
  void confirm(const char* button, const char* callsign = "ALPHA") {
    // The badge opens the gate, the input event fills in the callsign, and the button event then
    // carries nothing but its id, so the callsign has to be typed before the button is clicked.
    click("commanderBadge");
    input("callsign", callsign);
    click(button);
  }
  // A plain difference, correct because answer() takes requests strictly oldest first. Both sides
  // are unsigned, so the index must not pass the size of the list.
  std::size_t unanswered() const { return fakehost::state().fetches.size() - answered; }
  // The oldest request not answered yet.
  const fakehost::Fetch& next() const { return fakehost::state().fetches.at(answered); }
  // Answers the oldest open request; returns it (a copy: answering may start more).
  fakehost::Fetch answer(int status, const std::string& body) {
    const fakehost::Fetch f = next();
    ++answered;
    // The request id and the HTTP status use the numeric fields that clicks leave at 0. Status 0
    // with an empty body plays a request that got no response.
    handleEvent(
        *g, {"fetchdone", "", "", static_cast<double>(f.id), static_cast<double>(status), 0, body});
    return f;
  }
  // "ok" is set after the fields are copied, so a caller cannot override it by accident. Without
  // fields the body is {"ok":true}.
  fakehost::Fetch answerOk(const json& fields = json::object()) {
    json body = fields;
    body["ok"] = true;
    return answer(200, body.dump());
  }
  const Ranking& ranking() const { return g->page.ranking; }
};

fakehost::Element& element(const char* id) {
  return fakehost::state().elements[id];
}

// Country "ZZ" is the code for an unknown country. Numbers go in as doubles, and the JSON library
// compares integers and floats by value, so expectations can write 100 for a score of 100.0.
json row(const std::string& id, const std::string& name, double score, double level = 1) {
  return {{"id", id},       {"name", name},   {"score", score}, {"start", 1},
          {"level", level}, {"date", 1.7e12}, {"country", "ZZ"}};
}

// A valid row id for each k.
std::string rowId(int k) {
  // Pads with zeros on the left to 32 characters: 12 becomes thirty zeros followed by "12". A
  // negative k would put a minus sign into the id.
  const std::string digits = std::to_string(k);
  return std::string(32 - digits.size(), '0') + digits;
}

// Keeps the order of the rows, so comparing two results checks the order of the queue as well as
// its content.
std::vector<std::string> queuedIds(const std::vector<ScoreRow>& rows) {
  std::vector<std::string> out;
  for (const ScoreRow& r : rows) out.push_back(r.id);
  return out;
}

// The fake host's state is global and outlives a Page, hence the reset before each test. Tests
// that loop over a table reset again for each case, before they plant storage or build the next
// Page.
class RankSync : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  // Has to run before the Page is built, because the queue is read from storage at start-up.
  void plantQueue(const json& rows) { fakehost::state().storage[QUEUE_KEY] = rows.dump(); }
};

TEST(RankEndpoint, OnlyHttpsOrLoopbackHttpToTheApiPath) {
  const struct {
    const char* url;
    bool valid;
  } table[] = {
      {"https://rank.example/vorlixa/api.php", true},
      {"https://rank.example:8443/games/vorlixa/api.php", true},
      {"http://127.0.0.1:17647/vorlixa/api.php", true},
      {"http://localhost/vorlixa/api.php", true},
      {"http://[::1]:80/vorlixa/api.php", true},
      {"http://rank.example/vorlixa/api.php", false},
      {"http://127.0.0.1.rank.example/vorlixa/api.php", false},
      {"http://127.0.0/vorlixa/api.php", false},
      {"http://127.0.0.1.5/vorlixa/api.php", false},
      {"http://10.0.0.1/vorlixa/api.php", false},
      {"https://rank.example/vorlixa/other.php", false},
      {"https://rank.example/vorlixa/api.php?action=x", false},
      {"https://user@rank.example/vorlixa/api.php", false},
      {"https:///vorlixa/api.php", false},
      {"ftp://rank.example/vorlixa/api.php", false},
      {"javascript:alert(1)//vorlixa/api.php", false},
      {"https://rank.example/vorlixa/api.php ", false},
      {"", false},
  };
  for (const auto& c : table) EXPECT_EQ(validRankEndpoint(c.url), c.valid) << c.url;
}

// Three ways to have no endpoint: no setting, an empty one, and one that validation refuses
// because it is plain http to a host that is not loopback. Each goes through the gate, the table,
// the refresh button, the online event and the timer.
TEST_F(RankSync, WithoutAnEndpointNoRequestIsEverMadeAndTheRankingIsOffline) {
  for (const char* endpoint :
       {static_cast<const char*>(nullptr), "", "http://rank.example/vorlixa/api.php"}) {
    fakehost::reset();
    Page page(endpoint);
    page.confirm("commanderConfirm");
    page.click("highScores");
    page.click("refreshScores");
    page.event("online");
    // The two frames lie more than 60 seconds apart, so the periodic synchronisation would have
    // come due between them.
    page.frameAt(16);
    page.frameAt(70000);
    EXPECT_TRUE(fakehost::state().fetches.empty()) << (endpoint ? endpoint : "(none)");
    EXPECT_EQ(element("rankStatus").text, "OFFLINE");
    EXPECT_FALSE(page.ranking().syncBusy);
  }
}

TEST_F(RankSync, StartUpFetchesTheLeaderboardAndTheTableShowsItOnline) {
  Page page;
  ASSERT_EQ(page.unanswered(), 1u);
  // Read before an answer is given: f refers into the host's list of requests, which an answer may
  // extend.
  const fakehost::Fetch& f = page.next();
  EXPECT_EQ(f.method, "GET");
  EXPECT_EQ(f.url, std::string(API) + "?action=leaderboard");
  EXPECT_EQ(f.body, "");
  EXPECT_EQ(f.timeoutMs, 40000);
  EXPECT_EQ(f.maxBodyBytes, 256 * 1024);
  EXPECT_TRUE(page.ranking().syncBusy);
  // Two good rows, sent lowest score first, and two that must go: a name in lower case without an
  // id, and a score that is a string.
  json rows = json::array({row(rowId(1), "BRAVO", 500),
                           row(rowId(2), "CHARLIE", 900),
                           {{"name", "bad"}, {"score", 1}, {"start", 1}, {"level", 1}},
                           {{"name", "DELTA"}, {"score", "9"}, {"start", 1}, {"level", 1}}});
  rows[1]["country"] = "DE";
  // Not two capital letters, so the table must show "Unknown" and none of this text.
  rows[0]["country"] = "<b>";
  page.answerOk({{"rows", rows}});
  EXPECT_FALSE(page.ranking().syncBusy);
  EXPECT_EQ(element("rankStatus").text, "GLOBAL / ONLINE");
  EXPECT_EQ(rowsLocal(REMOTE_KEY).size(), 2u) << "malformed entries dropped one by one";
  // Opening the table also starts an exchange of its own, left unanswered here. What is checked
  // below comes from the start-up answer.
  page.click("highScores");
  EXPECT_EQ(element("rankingTitle").text, "GLOBAL HIGH SCORES / TOP 100");
  // CHARLIE comes first with 900 although it was sent second. The last cell is empty because
  // neither row has a run to offer.
  EXPECT_EQ(element("scoreRows").rows, (std::vector<std::vector<std::string>>{
                                           {"1", "CHARLIE", "🇩🇪 DE · Germany", "900", "1", "1", ""},
                                           {"2", "BRAVO", "Unknown", "500", "1", "1", ""}}));
}

// Whatever the reason, an answer that is not a success leaves the ranking
// offline; a leaderboard whose rows are not a list is an empty table.
TEST_F(RankSync, AnswersThatAreNotASuccessCountAsOffline) {
  // Both status and body have to be right: 500 and 304 fail with a body that is otherwise good,
  // and at 200 "ok" must be the boolean true, not the string "true". The 204 case shows that
  // success is not tied to 200.
  const struct {
    int status;
    const char* body;
    const char* state;
  } table[] = {
      {200, R"({"ok":false,"rows":[]})", "OFFLINE"},
      {200, "<html>ok</html>", "OFFLINE"},
      {200, R"({"ok":"true","rows":[]})", "OFFLINE"},
      {200, R"([true])", "OFFLINE"},
      {500, R"({"ok":true,"rows":[]})", "OFFLINE"},
      {304, R"({"ok":true,"rows":[]})", "OFFLINE"},
      {0, "", "OFFLINE"},
      {204, R"({"ok":true,"rows":"many"})", "GLOBAL / ONLINE"},
  };
  for (const auto& c : table) {
    fakehost::reset();
    // A cached table from an earlier visit, so that a failure, which keeps this one row, can be
    // told from a success, which replaces it with an empty list.
    fakehost::state().storage[REMOTE_KEY] = json::array({row(rowId(1), "BRAVO", 5)}).dump();
    Page page;
    page.answer(c.status, c.body);
    EXPECT_EQ(element("rankStatus").text, c.state) << c.status << " " << c.body;
    EXPECT_EQ(page.ranking().globalScores.empty(), std::string(c.state) != "OFFLINE")
        << "a failure keeps the cached table: " << c.body;
    EXPECT_FALSE(page.ranking().syncBusy);
  }
}

// Confirming opens the registration and the first submission together, the registration first in
// the list. Row 1 is accepted and leaves the queue, which lets row 2 go out. Its failure ends the
// exchange with rows 2 and 3 still queued, both in memory and in storage.
TEST_F(RankSync, QueuedRowsGoOneByOneUnderTheirOwnNameAndAFailureKeepsTheRest) {
  plantQueue(json::array(
      {row(rowId(1), "OLDER", 100), row(rowId(2), "ALPHA", 200), row(rowId(3), "ALPHA", 300)}));
  Page page;
  page.answerOk({{"rows", json::array()}});  // start-up: not global yet, so only the leaderboard
  page.confirm("commanderConfirm");
  EXPECT_EQ(element("rankStatus").text, "UNKNOWN");
  const fakehost::Fetch reg = page.answerOk({{"country", "FR"}});
  EXPECT_EQ(reg.url, std::string(API) + "?action=register");
  // The whole body is compared, so an extra field fails the test just as a missing one does.
  EXPECT_EQ(json::parse(reg.body), (json{{"name", "ALPHA"}, {"version", "4.7.35"}}));
  const fakehost::Fetch first = page.answerOk();
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.url, std::string(API) + "?action=score");
  EXPECT_EQ(json::parse(first.body),
            (json{{"id", rowId(1)}, {"name", "OLDER"}, {"score", 100}, {"start", 1}, {"level", 1}}))
      << "its own name; date and country stay local";
  // This answers the submission of row 2, started by the success of row 1.
  page.answer(0, "");
  EXPECT_EQ(element("rankStatus").text, "OFFLINE");
  EXPECT_EQ(page.unanswered(), 0u) << "no leaderboard after a failed submission";
  EXPECT_EQ(queuedIds(page.ranking().pending), (std::vector<std::string>{rowId(2), rowId(3)}));
  EXPECT_EQ(queuedIds(rowsLocal(QUEUE_KEY)), queuedIds(page.ranking().pending));
  EXPECT_FALSE(page.ranking().syncBusy);
}

// A row the server will never take leaves the queue and the next one goes;
// time-outs and rate limits keep it for a later try.
TEST_F(RankSync, ARowRefusedForGoodLeavesTheQueueAndTheNextOneGoes) {
  // Among the cases here, 4xx answers drop the row except 408 and 429, which like the 5xx ones may
  // pass with time. Dropping a row on those would lose a score for good.
  const struct {
    int status;
    bool dropped;
  } table[] = {{400, true},  {413, true},  {422, true}, {408, false},
               {429, false}, {500, false}, {503, false}};
  for (const auto& c : table) {
    fakehost::reset();
    plantQueue(json::array({row(rowId(1), "ALPHA", 100), row(rowId(2), "ALPHA", 200)}));
    Page page;
    page.answerOk({{"rows", json::array()}});
    page.confirm("commanderConfirm");
    page.answerOk();  // register
    page.answer(c.status, R"({"ok":false})");
    // After a drop the exchange goes on, so row 2 is already in flight and the status line is not
    // checked. After a temporary failure it stops, with both rows kept and the ranking shown as
    // offline.
    if (c.dropped) {
      EXPECT_EQ(queuedIds(page.ranking().pending), std::vector<std::string>{rowId(2)}) << c.status;
      ASSERT_EQ(page.unanswered(), 1u) << c.status;
      EXPECT_EQ(json::parse(page.next().body)["id"], rowId(2)) << c.status;
    } else {
      EXPECT_EQ(page.ranking().pending.size(), 2u) << c.status;
      EXPECT_EQ(element("rankStatus").text, "OFFLINE") << c.status;
    }
  }
}

// Local play holds back what would be sent under the player's name, while reading the global table
// goes on. The queued row must survive two successful leaderboard answers.
TEST_F(RankSync, PlayLocalStillFetchesTheLeaderboardAndShowsTheGlobalRows) {
  plantQueue(json::array({row(rowId(1), "ALPHA", 100)}));
  Page page;
  page.answer(0, "");  // start-up fails
  page.confirm("commanderLocal");
  ASSERT_EQ(page.unanswered(), 1u);
  EXPECT_EQ(page.next().url, std::string(API) + "?action=leaderboard")
      << "no registration and no submission in local play";
  page.answerOk({{"rows", json::array({row(rowId(7), "BRAVO", 700)})}});
  EXPECT_EQ(page.ranking().pending.size(), 1u);
  // Opening the table starts a second leaderboard request, answered next. The table then holds the
  // global row alone, without the queued local one.
  page.click("highScores");
  page.answerOk({{"rows", json::array({row(rowId(7), "BRAVO", 700)})}});
  EXPECT_EQ(element("rankingTitle").text, "GLOBAL HIGH SCORES / TOP 100");
  ASSERT_EQ(element("scoreRows").rows.size(), 1u);
  EXPECT_EQ(element("scoreRows").rows[0][1], "BRAVO");
}

// "ZZ" has the right form but stands for an unknown country, so the badge leaves it out. The
// number and the null check that a value of the wrong type is passed over without harm to the rest
// of the answer.
TEST_F(RankSync, OnlyTwoCapitalLettersFromTheServerBecomeTheCountry) {
  const struct {
    json country;
    const char* badge;
  } table[] = {
      {"DE", "CALLSIGN: ALPHA · DE"}, {"de", "CALLSIGN: ALPHA"}, {"DEU", "CALLSIGN: ALPHA"},
      {"ZZ", "CALLSIGN: ALPHA"},      {7, "CALLSIGN: ALPHA"},    {nullptr, "CALLSIGN: ALPHA"},
  };
  for (const auto& c : table) {
    fakehost::reset();
    Page page;
    page.answerOk({{"rows", json::array()}});
    page.confirm("commanderConfirm");
    page.answerOk({{"country", c.country}});
    EXPECT_EQ(element("commanderBadge").text, c.badge) << c.country;
    // The comparison is between JSON values, so 7 and null simply differ from "DE" and expect
    // "ZZ".
    EXPECT_EQ(page.ranking().rankCountry, c.country == "DE" ? "DE" : "ZZ") << c.country;
  }
}

// Registrations do not wait for one another, so an answer may belong to a callsign that has since
// been replaced. The country in it must then not reach the badge of the new callsign.
TEST_F(RankSync, ALateRegistrationAnswerAfterANewerConfirmationIsDropped) {
  Page page;
  page.answerOk({{"rows", json::array()}});
  page.confirm("commanderConfirm", "ALPHA");
  // Only the id is kept, because a reference to the request might not survive the requests that
  // the next confirmation adds.
  const int firstRegister = page.next().id;
  page.confirm("commanderConfirm", "BRAVO");
  // The first confirmation's exchange is still running: only the newer
  // registration was added beside it.
  ASSERT_EQ(page.unanswered(), 3u);
  page.answerOk({{"country", "DE"}});  // the first registration, late
  // Ids are handed out in sequence, and the registration was the host's second request after the
  // start-up leaderboard.
  EXPECT_EQ(fakehost::state().fetches[0].id + 1, firstRegister);
  EXPECT_EQ(element("commanderBadge").text, "CALLSIGN: BRAVO");
  EXPECT_EQ(page.ranking().rankCountry, "ZZ");
  page.answerOk({{"rows", json::array()}});  // the leaderboard
  page.answerOk({{"country", "FR"}});        // the newer registration
  EXPECT_EQ(element("commanderBadge").text, "CALLSIGN: BRAVO · FR");

  // A registration answered after the player switched to local play is dropped too.
  page.confirm("commanderConfirm", "CHARLIE");
  page.confirm("commanderLocal", "CHARLIE");
  // Other open requests come before the registration in the list and have to be answered first, as
  // answers go strictly oldest first. The loop stops at the registration, which by now is out of
  // date.
  while (page.unanswered() > 0 && page.next().url.find("register") == std::string::npos)
    page.answerOk({{"rows", json::array()}});
  page.answerOk({{"country", "DE"}});
  EXPECT_EQ(element("commanderBadge").text, "CALLSIGN: CHARLIE");
}

// The start-up request stays open through the whole test, so the exchange is busy from the first
// click on. Neither opening the table nor the refresh may start a second one.
TEST_F(RankSync, RefreshWhileASynchronisationRunsOnlyRendersTheTable) {
  Page page;
  page.click("highScores");
  ASSERT_EQ(page.unanswered(), 1u);
  // Copied by value, to compare with the state after the refresh.
  const RankState before = page.ranking().rankState;
  // A row recorded meanwhile shows at the REFRESH; nothing else happens.
  page.g->page.ranking.scores = rowsFromJson(json::array({row(rowId(1), "BRAVO", 10)}));
  page.click("refreshScores");
  EXPECT_EQ(page.unanswered(), 1u);
  EXPECT_EQ(page.ranking().rankState, before);
  ASSERT_EQ(element("scoreRows").rows.size(), 1u);
  EXPECT_EQ(element("scoreRows").rows[0][1], "BRAVO");
}

// 103 rows arrive: scores 1 to 101 and two more with 50. Ordering first and cutting to 100
// afterwards loses 1, 2 and 3, so 4 is the lowest left. Cutting first would have lost the top
// score of 101, which is sent near the end.
TEST_F(RankSync, TheLeaderboardIsOrderedBeforeItIsCutToAHundred) {
  json rows = json::array();
  for (int k = 1; k <= 101; ++k) rows.push_back(row("", "BRAVO", k));  // worst first
  json undated = row("", "UNDATE", 50);
  undated.erase("date");
  json dated = row("", "DATED", 50);
  dated["date"] = 1.8e12;
  rows.push_back(undated);
  rows.push_back(dated);
  Page page;
  page.answerOk({{"rows", rows}});
  const auto& global = page.ranking().globalScores;
  ASSERT_EQ(global.size(), 100u);
  EXPECT_EQ(global.front().score, 101);
  EXPECT_EQ(global.back().score, 4) << "the three lowest fell out, not the first three sent";
  // Three rows share score 50 and level 1, so the date decides: BRAVO at 1.7e12, DATED at 1.8e12,
  // then UNDATE without one.
  std::vector<std::string> fifties;
  for (const ScoreRow& r : global)
    if (r.score == 50) fifties.push_back(r.name);
  EXPECT_EQ(fifties, (std::vector<std::string>{"BRAVO", "DATED", "UNDATE"}))
      << "dated rows by date, the undated one after them";
}

// The queue holds scores 1 to 104 in the order they were recorded. Keeping the newest 100 drops 1
// to 4. The last two rows come without a usable id and are given new ones, which must differ,
// since a row is taken out of the queue by its id.
TEST_F(RankSync, TheQueueIsTidiedAtLoadEveryRowWithItsOwnIdAndAtMostAHundred) {
  json rows = json::array();
  for (int k = 0; k < 104; ++k) rows.push_back(row(rowId(k), "ALPHA", k + 1));
  rows[102].erase("id");
  rows[103]["id"] = "NOT-AN-ID";
  plantQueue(rows);
  Page page;
  // Refers to the live queue, so it follows the changes made further down.
  const auto& pending = page.ranking().pending;
  ASSERT_EQ(pending.size(), 100u);
  EXPECT_EQ(pending.front().score, 5) << "the oldest four dropped";
  EXPECT_EQ(pending.back().score, 104);
  EXPECT_TRUE(validRowId(pending[98].id));
  EXPECT_TRUE(validRowId(pending[99].id));
  EXPECT_NE(pending[98].id, pending[99].id);
  EXPECT_EQ(queuedIds(rowsLocal(QUEUE_KEY)), queuedIds(pending)) << "stored as tidied";

  // Sending the id-less row removes only that row.
  page.answerOk({{"rows", json::array()}});
  // A separate copy, since the queue it is taken from is overwritten on the next line. Two rows
  // are enough to show that accepting one leaves the other.
  std::vector<ScoreRow> two(pending.end() - 2, pending.end());
  page.g->page.ranking.pending = two;
  page.confirm("commanderConfirm");
  page.answerOk();  // register
  page.answerOk();  // the first row
  EXPECT_EQ(queuedIds(page.ranking().pending), std::vector<std::string>{two[1].id});
}

// The start-up request fails, so nothing is sent before the mission. The queue is already full
// with scores 1 to 100, and the mission's 1000 pushes out the row with score 1.
TEST_F(RankSync, TheQueueKeepsItsNewestHundredWhenMissionsAddRows) {
  json rows = json::array();
  for (int k = 0; k < 100; ++k) rows.push_back(row(rowId(k), "ALPHA", k + 1));
  plantQueue(rows);
  Page page;
  page.answer(0, "");
  page.click("startMission");
  page.input("callsign", "ALPHA");
  page.click("commanderConfirm");
  endLanding(*page.g);
  ASSERT_EQ(page.g->page.mode, Mode::Play);
  page.g->run.score = 1000;
  // Escape asks whether to leave the mission and "y" confirms it, which ends the run and records
  // its row.
  handleEvent(*page.g, {"keydown", "", "escape", 0, 0, 0});
  handleEvent(*page.g, {"keydown", "", "y", 0, 0, 0});
  const auto stored = rowsLocal(QUEUE_KEY);
  ASSERT_EQ(stored.size(), 100u);
  EXPECT_EQ(stored.front().score, 2) << "the oldest row made room";
  EXPECT_EQ(stored.back().score, 1000);
}

// The start-up exchange is answered first, because a running one would keep the timer from
// starting another. The conditions are then set directly on the ranking, without going through the
// gate.
TEST_F(RankSync, TheTimerSynchronisesOnlyWhenItsConditionsHold) {
  const struct {
    const char* what;
    bool global, queued, gateOpen, online;
    RankState state;
    bool syncs;
  } table[] = {
      {"global with rows queued", true, true, false, true, RankState::GlobalOnline, true},
      {"global, nothing queued, online", true, false, false, true, RankState::GlobalOnline, false},
      {"menu after a failure", false, false, false, true, RankState::Offline, true},
      {"menu never synchronised", false, false, false, true, RankState::LocalOffline, true},
      {"menu, browser offline", false, false, false, false, RankState::Offline, false},
      {"gate open", true, true, true, true, RankState::Offline, false},
  };
  for (const auto& c : table) {
    fakehost::reset();
    Page page;
    page.answerOk({{"rows", json::array()}});
    Ranking& r = page.g->page.ranking;
    r.rankOnline = c.global;
    r.callsign = "ALPHA";
    if (c.queued) r.pending = rowsFromJson(json::array({row(rowId(1), "ALPHA", 10)}));
    r.rankState = c.state;
    fakehost::state().online = c.online;
    // This case has rows queued and an offline state, so the open gate is the one thing that holds
    // the timer back.
    if (c.gateOpen) page.click("commanderBadge");
    // The first frame starts the clock at 1000 ms. The next lies 59999 ms later and must do
    // nothing, the third 60001 ms later and may synchronise.
    page.frameAt(1000);
    page.frameAt(60999);
    EXPECT_EQ(page.unanswered(), 0u) << c.what << ": not before 60 s";
    page.frameAt(61001);
    EXPECT_EQ(page.unanswered(), c.syncs ? 1u : 0u) << c.what;
  }
}

TEST_F(RankSync, OfflineAndOnlineEventsSwitchTheStateAndSynchronise) {
  Page page;
  page.answerOk({{"rows", json::array({row(rowId(1), "BRAVO", 10)})}});
  page.click("highScores");
  page.answerOk({{"rows", json::array({row(rowId(1), "BRAVO", 10)})}});
  EXPECT_EQ(element("rankingTitle").text, "GLOBAL HIGH SCORES / TOP 100");
  // The flag changes before the event is sent, as in a browser, where navigator.onLine already has
  // its new value when the event fires.
  fakehost::state().online = false;
  page.event("offline");
  EXPECT_EQ(element("rankStatus").text, "OFFLINE");
  // The table falls back to the local list even though the global rows are still held.
  EXPECT_EQ(element("rankingTitle").text, "LOCAL HIGH SCORES / TOP 100");
  EXPECT_EQ(page.unanswered(), 0u);
  fakehost::state().online = true;
  page.event("online");
  ASSERT_EQ(page.unanswered(), 1u);
  page.answerOk({{"rows", json::array()}});
  EXPECT_EQ(element("rankStatus").text, "GLOBAL / ONLINE");
}

TEST_F(RankSync, RowsRecordedDuringASynchronisationGoOutRightAfterIt) {
  Page page;
  page.answerOk({{"rows", json::array()}});
  page.confirm("commanderConfirm");
  page.answerOk();                   // register
  ASSERT_EQ(page.unanswered(), 1u);  // the leaderboard of the confirmation's synchronisation
  // The running exchange found the queue empty and has moved on to the leaderboard, so it will not
  // pick this row up itself. Without the follow-up checked below, the row would wait for the
  // timer.
  page.g->page.ranking.pending = rowsFromJson(json::array({row(rowId(4), "ALPHA", 40)}));
  page.answerOk({{"rows", json::array()}});
  ASSERT_EQ(page.unanswered(), 1u);
  EXPECT_EQ(page.next().url, std::string(API) + "?action=score");
}

TEST_F(RankSync, UnknownOrRepeatedAnswersChangeNothing) {
  Page page;
  const fakehost::Fetch f = page.answerOk({{"rows", json::array({row(rowId(1), "BRAVO", 10)})}});
  // Status 0 would turn the ranking offline if the repeated answer were taken for a new one. The
  // next line does the same with an id that was never handed out.
  handleEvent(*page.g, {"fetchdone", "", "", static_cast<double>(f.id), 0, 0, ""});
  handleEvent(*page.g, {"fetchdone", "", "", 999, 0, 0, ""});
  EXPECT_EQ(element("rankStatus").text, "GLOBAL / ONLINE");
  EXPECT_EQ(page.ranking().globalScores.size(), 1u);
}

// A global mission's row goes with its run record, kept under its own key
// beside the queue; a server that refuses the record (another core build, say),
// finds the body too big or drops it unanswered while not known to take
// records gets the row once more without it, and the record leaves storage
// with the row. A server whose board shows no verified marks gets no record.
TEST_F(RankSync, AGlobalMissionsRowCarriesItsRunRecordUnlessTheServerCannotTakeIt) {
  // What the leaderboard has revealed about the server. An empty board tells nothing, rows with a
  // "verified" field mean that it takes records, and rows without the field mean that it does not.
  enum Server { Unknown, Takes, Older };
  const struct {
    Server server;
    bool storageWorks;
    int status;      // the answer to the row sent with its record
    bool sentAgain;  // at once, without the record
  } table[] = {{Unknown, true, 422, true}, {Unknown, false, 422, true}, {Unknown, true, 413, true},
               {Unknown, true, 0, true},   {Takes, true, 0, false},     {Older, true, 200, false}};
  for (const auto& c : table) {
    SCOPED_TRACE(testing::Message() << "server " << c.server << ", status " << c.status);
    fakehost::reset();
    json board = json::array();
    if (c.server != Unknown) board.push_back(row("", "OLDIE", 50));
    // The presence of the field counts, not its value: false is enough to show that the server
    // knows about records.
    if (c.server == Takes) board[0]["verified"] = false;
    Page page;
    page.answerOk({{"rows", board}});
    page.click("startMission");
    page.input("callsign", "ALPHA");
    page.click("commanderConfirm");
    // Both requests of the confirmation are answered before the mission, so that the next one in
    // the list is the mission's own row.
    page.answerOk();                   // register
    page.answerOk({{"rows", board}});  // the gate's synchronisation
    endLanding(*page.g);
    // Thirty frames, from about 1017 to 1500 ms, give the recording something to hold. An empty
    // record would fail the assertion below.
    for (int i = 1; i <= 30; ++i) page.frameAt(1000 + i * 16.667);
    page.g->run.score = 1000;
    // Storage fails only from here on, so start-up and the gate ran normally. The record can then
    // not be kept under its key, yet it still has to go out from memory.
    fakehost::state().storageFails = !c.storageWorks;
    handleEvent(*page.g, {"keydown", "", "escape", 0, 0, 0});
    handleEvent(*page.g, {"keydown", "", "y", 0, 0, 0});
    const Bytes& record = page.g->page.tape.last.bytes;
    ASSERT_FALSE(record.empty());
    ASSERT_EQ(page.ranking().pending.size(), 1u);
    const std::string id = page.ranking().pending.front().id;
    const std::string key = RUN_KEY_PREFIX + id;
    EXPECT_EQ(fakehost::state().storage.count(key), c.storageWorks ? 1u : 0u);

    // The row as it looks without its record, compared as a whole so that a leftover "run" field
    // is noticed.
    const json bare = {{"id", id}, {"name", "ALPHA"}, {"score", 1000}, {"start", 1}, {"level", 1}};
    if (c.server == Older) {
      EXPECT_EQ(json::parse(page.answerOk().body), bare);
      continue;
    }
    const fakehost::Fetch sent = page.answer(c.status, c.status ? R"({"ok":false})" : "");
    EXPECT_EQ(json::parse(sent.body)["run"], base64Encode(record)) << "whatever storage did";
    // This server is known to take records, so a dropped request is put down to the connection.
    // Row and record stay together for a later try.
    if (!c.sentAgain) {
      EXPECT_EQ(page.unanswered(), 0u);
      EXPECT_EQ(element("rankStatus").text, "OFFLINE");
      EXPECT_EQ(queuedRun(*page.g, id), base64Encode(record)) << "kept for the next try";
      continue;
    }
    // The second try carries the same row id without the record. Its success empties the queue,
    // clears the stored record and lets the exchange go on to the leaderboard.
    const fakehost::Fetch again = page.answerOk({{"verified", false}});
    EXPECT_EQ(json::parse(again.body), bare);
    EXPECT_EQ(page.next().url, std::string(API) + "?action=leaderboard");
    EXPECT_TRUE(page.ranking().pending.empty());
    EXPECT_EQ(fakehost::state().storage.count(key), 0u);
  }
}

// Leaderboard rows keep the server's verified mark and run key, in the table
// and in the stored copy; the table marks the first and offers the second.
TEST_F(RankSync, VerifiedRowsAreMarkedAndRowsWithARunOfferIt) {
  json verified = row("", "BRAVO", 700);
  verified["verified"] = true;
  // The slash in the key is there to check that it is escaped in the query below, as %2F.
  verified["run"] = "k7/x";
  json plain = row("", "ALPHA", 500);
  plain["verified"] = false;
  Page page;
  page.answerOk({{"rows", json::array({verified, plain, row("", "OLDIE", 100)})}});
  page.click("highScores");
  // A reference to the rendered rows, read in full before the next answer renders the table again.
  const auto& rows = element("scoreRows").rows;
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].size(), 7u);
  EXPECT_EQ(rows[0][3], "700 ✓");
  EXPECT_EQ(rows[0][6], "\x01▶");
  // A "verified" of false shows no mark, just like the OLDIE row, which has no such field at all.
  EXPECT_EQ(rows[1][3], "500");
  EXPECT_EQ(rows[1][6], "");
  EXPECT_EQ(rows[2][3], "100");
  const auto stored = rowsLocal(REMOTE_KEY);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(stored[0].verified);
  EXPECT_EQ(stored[0].run, "k7/x");
  EXPECT_FALSE(stored[1].verified);

  // Has to be answered before the clicks, or the count of 0 open requests after the first click
  // would fail. Element ids count rows from 0, so "scoreRows-1" is ALPHA and "scoreRows-0" is
  // BRAVO.
  page.answerOk({{"rows", json::array({verified, plain})}});  // the table's own exchange
  page.click("scoreRows-1");
  EXPECT_EQ(page.unanswered(), 0u) << "a row without a run asks for none";
  page.click("scoreRows-0");
  ASSERT_EQ(page.unanswered(), 1u);
  EXPECT_EQ(page.next().url, std::string(API) + "?action=run&run=k7%2Fx");
  EXPECT_EQ(page.next().maxBodyBytes, RANK_MAX_RUN_BODY);
  // A missing run shows a message in the status line and must not start a replay.
  page.answer(404, R"({"ok":false,"error":"no such run"})");
  EXPECT_NE(element("rankStatus").text.find("RUN NOT AVAILABLE"), std::string::npos);
  EXPECT_FALSE(page.g->page.watch.replay);
}

}  // namespace
}  // namespace game

#include "shell/run_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "fake_host.h"
#include "game/game.h"
#include "ranking/rank_net.h"
#include "scripted_page.h"
#include "shell/events.h"
#include "shell/headless.h"
#include "shell/loop.h"
#include "shell/probe_query.h"
#include "shell/watch.h"

namespace game {
namespace {

constexpr float PAD_MARK = 0.7071f;  // a stick position no other part of a record holds

// A mission played through the entry points as the page plays one: frames on
// the millisecond grid and off it, keys, the mouse, a pause, a focus loss, a
// resize and a gamepad, the page clock following the frames.
class RunRecordTest : public ::testing::Test {
 public:
  void SetUp() override { page.open(77, "TESTER"); }

  // A fresh page game, as at start-up.
  void restart() { SetUp(); }

  void frames(int n, bool jitter = false) { page.frames(n, jitter); }
  void event(const char* type, const char* target, const char* key, double x = 0, double y = 0,
             int flags = 0) {
    page.event(type, target, key, x, y, flags);
  }

  // Lands, drives, aims, fires, pauses, loses focus, resizes, uses a pad.
  void playMission(bool record = true) {
    ASSERT_TRUE(launchMission(*g, 4));
    if (!record) g->page.tape.mode = TapeMode::Off;
    frames(12 * 60);  // the landing
    ASSERT_EQ(g->page.mode, Mode::Play);
    event("keydown", "", "w");
    frames(90);
    event("pointermove", "c", "", 300.5, 180.25);
    event("pointerdown", "c", "", 301, 181, 1 << 9);
    frames(30, true);
    event("pointerup", "c", "", 301, 181, 1 << 9);
    event("keyup", "", "w");
    event("keydown", "", "p");
    event("keyup", "", "p");
    frames(20);
    event("keydown", "", "p");
    event("keyup", "", "p");
    padFrame = page.count;
    fakehost::state().gamepad.assign(21, 0.f);
    fakehost::state().gamepad[1] = -PAD_MARK;  // left stick forward
    fakehost::state().gamepad[3] = -1;
    frames(120);
    fakehost::state().gamepad.clear();
    event("blur", "", "");
    frames(10);
    event("focus", "", "");
    event("keydown", "", "p");
    fakehost::state().canvases["c"].cssWidth = 1100;
    fakehost::state().canvases["c"].cssHeight = 600;
    pageResized(*g);
    event("keydown", "", "arrowleft");
    frames(60);
    probeQuery(*g, "creditKill", "[]");
    frames(30);
  }

  ScriptedPage page;
  std::unique_ptr<Game>& g = page.g;
  uint64_t padFrame = 0;
};

TEST_F(RunRecordTest, AMissionReplaysToTheSameScoreLevelAndDigestWhateverEndsIt) {
  struct Case {
    const char* ending;
    void (*end)(RunRecordTest&);
  };
  const Case table[] = {
      {"quit",
       [](RunRecordTest& f) {
         f.event("keydown", "", "escape");
         f.frames(5);
         f.event("click", "quitYes", "");
       }},
      {"destroyed",
       [](RunRecordTest& f) {
         probeQuery(*f.g, "destroyPlayer", "[]");
         for (int i = 0; i < 60 * 60 && !f.g->page.scoreDialogOpen; ++i) f.frames(1);
       }},
  };
  for (const Case& c : table) {
    restart();
    playMission();
    c.end(*this);
    const FinishedRun& run = g->page.tape.last;
    ASSERT_FALSE(run.bytes.empty()) << c.ending;
    EXPECT_GT(run.score, 0) << c.ending;  // the credited kill
    EXPECT_EQ(run.level, 4) << c.ending;
    const ReplayResult r = replayRun(run.bytes);
    EXPECT_EQ(r.error, "") << c.ending;
    EXPECT_FALSE(r.divergedAt) << c.ending;
    EXPECT_EQ(r.frames, page.count) << c.ending;
    EXPECT_EQ(r.score, run.score) << c.ending;
    EXPECT_EQ(r.level, run.level) << c.ending;
    EXPECT_EQ(r.digest, run.digest) << c.ending;
    EXPECT_TRUE(r.probed) << c.ending;
  }
}

TEST_F(RunRecordTest, RecordingLeavesTheRunAsItWouldHaveBeen) {
  playMission();
  const uint64_t recorded = stateDigest(*g);
  restart();
  playMission(false);
  EXPECT_EQ(g->page.tape.last.bytes.size(), 0u);
  EXPECT_EQ(stateDigest(*g), recorded);
}

TEST_F(RunRecordTest, OneFlippedInputBitIsReportedAtTheFirstChecksumAfterIt) {
  playMission();
  event("keydown", "", "escape");
  event("click", "quitYes", "");
  Bytes bytes = g->page.tape.last.bytes;
  // The pad's stick value is written once, raw; flip its lowest bit.
  uint8_t mark[4];
  const float forward = -PAD_MARK;
  std::memcpy(mark, &forward, sizeof mark);
  const auto at = std::search(bytes.begin(), bytes.end(), mark, mark + 4);
  ASSERT_NE(at, bytes.end());
  ASSERT_EQ(std::search(at + 1, bytes.end(), mark, mark + 4), bytes.end());
  *at ^= 1;
  const ReplayResult r = replayRun(bytes);
  ASSERT_TRUE(r.divergedAt);
  EXPECT_GT(*r.divergedAt, padFrame);
  EXPECT_LE(*r.divergedAt, padFrame + RUN_CHECK_EVERY);
  EXPECT_NE(r.error.find("differs at frame " + std::to_string(*r.divergedAt)), std::string::npos)
      << r.error;
}

TEST_F(RunRecordTest, BrokenOrEndlessRecordsStopWithAClearErrorAtTheirLimit) {
  ASSERT_TRUE(launchMission(*g, 2));
  frames(30);
  event("keydown", "", "escape");  // left during the landing
  event("click", "quitYes", "");
  const Bytes good = g->page.tape.last.bytes;
  ASSERT_EQ(replayRun(good).error, "");
  const RunHeader header = g->page.tape.launch;

  // A run that never ends.
  const Bytes endless = endlessRecord(header);

  Bytes otherBuild = good;
  otherBuild[4 + 1 + 1 + std::strlen(RANK_VERSION)] ^= 1;
  const Bytes garbage(300, 0xA5);

  ReplayLimits small;
  small.maxBytes = good.size() - 1;
  ReplayLimits fewFrames;
  fewFrames.maxFrames = 200;
  ReplayLimits briefly;
  briefly.maxSeconds = 0.2;

  struct Case {
    const char* name;
    Bytes bytes;
    ReplayLimits limits;
    std::string error;
  };
  const Case table[] = {
      {"empty", {}, {}, "not a run record"},
      {"garbage", garbage, {}, "not a run record"},
      {"header cut", Bytes(good.begin(), good.begin() + 20), {}, "truncated header"},
      {"body cut", Bytes(good.begin(), good.end() - 3), {}, "truncated record"},
      {"another build", otherBuild, {}, "recorded by another core build"},
      {"oversize", good, small, "over the limit"},
      {"endless, frame limit", endless, fewFrames, "frame limit of 200 reached"},
      {"endless, time limit", endless, briefly, "time limit of"},
  };
  for (const Case& c : table) {
    const ReplayResult r = replayRun(c.bytes, c.limits);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    EXPECT_LE(r.frames, c.limits.maxFrames) << c.name;
  }
  // Every single byte cut off the end, or changed, is an error or a faithful
  // replay: never a crash, never an endless loop.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    const ReplayResult cut = replayRun(Bytes(good.begin(), good.begin() + n));
    EXPECT_NE(cut.error, "") << n;
    Bytes changed = good;
    changed[n] ^= 0x5A;
    const ReplayResult r = replayRun(changed, fewFrames);
    EXPECT_TRUE(!r.error.empty() || r.digest == g->page.tape.last.digest) << n;
  }
}

// A record is one mission's run and nothing else: the same run under another
// callsign (or with a field play ignores edited) is the same run by its key,
// and what no page could have sent is refused for its own reason.
TEST_F(RunRecordTest, ARecordHoldsOneMissionAsFlownAndIsRefusedForAnythingElse) {
  flyScriptedMission(page, 0, 5);
  const Bytes good = g->page.tape.last.bytes;
  const ReplayResult original = replayRun(good);
  ASSERT_EQ(original.error, "");
  RunRecordParts parts;
  ASSERT_FALSE(readRunRecord(good, parts));
  const Bytes calls(parts.calls.data, parts.calls.data + parts.calls.size);
  const Bytes reads(parts.reads.data, parts.reads.data + parts.reads.size);
  const auto edited = [&](auto edit) {
    RunHeader h = parts.header;
    Bytes c = calls;
    edit(h, c);
    return writeRunRecord(h, c, reads);
  };

  const Bytes copied = edited([](RunHeader& h, Bytes&) {
    h.callsign = "BRAVO";
    h.version = "9.9";
  });
  const ReplayResult copy = replayRun(copied);
  EXPECT_EQ(copy.error, "");
  EXPECT_EQ(copy.run->callsign, "BRAVO");
  EXPECT_EQ(copy.runKey, original.runKey) << "the same run, whoever sends it";
  EXPECT_EQ(copy.score, original.score);

  Bytes oldFormat = good;
  oldFormat[4] = 1;
  const struct {
    const char* name;
    Bytes bytes;
    std::string error;
  } refused[] = {
      {"a call after the end", edited([](RunHeader&, Bytes& c) { c.insert(c.end(), {4}); }),
       "calls after the end of the record"},
      {"an older format", oldFormat, "record format 1 is not supported"},
      {"a huge width", edited([](RunHeader& h, Bytes&) { h.W = 1.8e22; }),
       "a size no page can have"},
      {"an endless height", edited([](RunHeader& h, Bytes&) { h.H = INFINITY; }),
       "a size no page can have"},
      {"a negative height", edited([](RunHeader& h, Bytes&) { h.H = -2.03e33; }),
       "a size no page can have"},
      {"a stick past its travel", edited([](RunHeader& h, Bytes&) { h.sticks[1] = NAN; }),
       "a stick beyond its travel"},
      {"a gamepad value out of range",
       edited([](RunHeader& h, Bytes&) { h.pad.assign(RUN_PAD_VALUES, 1e9f); }),
       "a gamepad value beyond its range"},
  };
  for (const auto& c : refused) {
    const ReplayResult r = replayRun(c.bytes);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
}

// A record holds the probe calls that change a mission, so its replay makes
// them too; launching a mission and restarting the attract mode happen outside
// one, and the queries that change no play have nothing to replay.
TEST(RunRecordProbeCalls, ARecordHoldsExactlyTheProbeCallsThatChangeAMission) {
  const struct {
    const char* name;
    bool held;
  } table[] = {
      {"setSeed", true},       {"clearSector", true},    {"creditKill", true},
      {"faceTarget", true},    {"openPortal", true},     {"passSequences", true},
      {"destroyPlayer", true}, {"damage", true},         {"interceptAhead", true},
      {"strikeMeteors", true}, {"crowd", true},          {"fastForward", true},
      {"repair", true},        {"launch", false},        {"restartDemo", false},
      {"state", false},        {"steeringCalls", false}, {"simulate", false},
      {"setDetail", false},    {"lastRun", false},       {"noSuchQuery", false},
  };
  for (const auto& c : table) EXPECT_EQ(steeringProbe(c.name), c.held) << c.name;
}

TEST_F(RunRecordTest, APilotedMissionOnKeysAloneReplaysAsItsOwnRecordSays) {
  flyScriptedMission(page, 0, 10);
  const FinishedRun& run = g->page.tape.last;
  ASSERT_FALSE(run.bytes.empty());
  const ReplayResult r = replayRun(run.bytes);
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.probed);
  EXPECT_EQ(r.score, run.score);
  EXPECT_EQ(r.claimedScore, run.score);
  EXPECT_EQ(r.digest, run.digest);
  ASSERT_TRUE(r.run);
  EXPECT_EQ(r.run->callsign, "TESTER");
  EXPECT_EQ(r.run->start, 0);
  EXPECT_EQ(r.run->buildId, coreBuildId());
}

TEST_F(RunRecordTest, AReplayTakenFrameByFrameEndsWhereTheWholeReplayDoes) {
  playMission();
  event("keydown", "", "escape");
  event("click", "quitYes", "");
  const FinishedRun run = g->page.tape.last;
  const ReplayResult whole = replayRun(run.bytes);
  ASSERT_EQ(whole.error, "");

  ReplayStepper s;
  ASSERT_TRUE(openReplay(s, run.bytes));
  uint64_t steps = 0;
  while (stepReplay(s)) {
    ++steps;
    ASSERT_EQ(s.out.frames, steps) << "one frame a step";
  }
  const ReplayResult r = replayResult(s);
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(r.frames, whole.frames);
  EXPECT_EQ(steps, page.count);
  EXPECT_EQ(r.score, run.score);
  EXPECT_EQ(r.level, run.level);
  EXPECT_EQ(r.digest, run.digest);
  EXPECT_FALSE(stepReplay(s)) << "over stays over";
}

// The page's game stands still while a run is watched and carries on as it
// was; the watched run ends in its own score and digest.
TEST_F(RunRecordTest, WatchingTheLastRunReplaysItWithoutTouchingThePageGame) {
  playMission();
  event("keydown", "", "escape");
  event("click", "quitYes", "");
  ASSERT_EQ(g->page.mode, Mode::Demo);
  frames(3);
  const FinishedRun run = g->page.tape.last;
  EXPECT_FALSE(fakehost::state().elements["watchLast"].hidden);
  const uint64_t before = stateDigest(*g);
  const std::size_t scores = g->page.ranking.scores.size();

  event("click", "watchLast", "");
  ASSERT_TRUE(watching(*g));
  EXPECT_TRUE(fakehost::state().elements["menu"].hidden);
  EXPECT_FALSE(fakehost::state().elements["watchBar"].hidden);
  event("click", "watchSpeed16", "");
  event("keydown", "", "w");  // play keys do not reach the page's game
  EXPECT_FALSE(g->input.keys.has(HeldKey::W));
  const auto storage = fakehost::state().storage;
  for (int i = 0; i < 60 * 60 && !g->page.watch.replay->over; ++i) {
    const std::size_t writes = fakehost::state().domWrites.size();
    frames(1);
    // What the page shows of the replay is its view, fitted, and the watch bar.
    const auto& done = fakehost::state().domWrites;
    for (std::size_t k = writes; k < done.size(); ++k)
      ASSERT_NE(done[k].find(" watch"), std::string::npos) << done[k];
  }
  EXPECT_EQ(fakehost::state().storage, storage) << "the replay writes nothing to storage";
  // Drawn at the size it was flown at (the page's own, here), fitted into the canvas.
  EXPECT_EQ(fakehost::state().canvases["c"].fittedFrom,
            (std::array<int, 2>{static_cast<int>(g->page.W), static_cast<int>(g->page.H)}));
  const ReplayResult r = replayResult(*g->page.watch.replay);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.score, run.score);
  EXPECT_EQ(r.digest, run.digest);
  EXPECT_LT(r.frames / 16, page.count) << "sixteen recorded frames to a page frame";
  EXPECT_NE(fakehost::state().elements["watchInfo"].text.find("END • TESTER"), std::string::npos)
      << fakehost::state().elements["watchInfo"].text;
  EXPECT_EQ(stateDigest(*g), before);
  EXPECT_EQ(g->page.ranking.scores.size(), scores) << "the replay's score is not the page's";

  event("keydown", "", "escape");
  EXPECT_FALSE(watching(*g));
  EXPECT_FALSE(fakehost::state().elements["menu"].hidden);
  EXPECT_TRUE(fakehost::state().elements["watchBar"].hidden);
  frames(1);
  EXPECT_NE(stateDigest(*g), before) << "the attract mode carries on";
}

TEST_F(RunRecordTest, ARecordThatCannotBeReplayedIsNotWatchedAndSaysSo) {
  ASSERT_TRUE(launchMission(*g, 2));
  frames(30);
  event("keydown", "", "escape");
  event("click", "quitYes", "");
  Bytes otherBuild = g->page.tape.last.bytes;
  otherBuild[4 + 1 + 1 + std::strlen(RANK_VERSION)] ^= 1;
  const struct {
    Bytes bytes;
    const char* word;
  } table[] = {{otherBuild, "RUN FROM ANOTHER GAME BUILD"},
               {Bytes(40, 0x5A), "RUN CANNOT BE REPLAYED"}};
  for (const auto& c : table) {
    EXPECT_FALSE(startWatch(*g, c.bytes));
    EXPECT_FALSE(watching(*g));
    EXPECT_NE(fakehost::state().elements["rankStatus"].text.find(c.word), std::string::npos)
        << fakehost::state().elements["rankStatus"].text;
  }
  EXPECT_FALSE(fakehost::state().elements["menu"].hidden);
}

}  // namespace
}  // namespace game

#include "shell/run_record.h"

#include <core_build_id.h>  // made by the build: a hash of the core's sources

#include <array>
#include <chrono>
#include <memory>

#include "game/game.h"
#include "game/page_event.h"
#include "ranking/rank_net.h"
#include "shell/events.h"
#include "shell/headless.h"
#include "shell/loop.h"
#include "shell/probe_calls.h"
#include "shell/probe_query.h"

namespace game {

namespace {
constexpr char MAGIC[4] = {'V', 'X', 'R', 'R'};
constexpr std::size_t RESERVE_BYTES = 64 * 1024;  // a few minutes of play without growing

enum class CallTag : uint8_t {
  Frames = 1,
  Frame = 2,
  Event = 3,
  Resize = 4,
  Check = 5,
  Probe = 6,
  End = 7
};

enum EventField : uint8_t {
  TYPE = 1,
  TARGET = 2,
  KEY = 4,
  VALUE = 8,
  X = 16,
  Y = 32,
  FLAGS = 64,
};

void putCall(RunTape& t, CallTag tag);

void flushFrames(RunTape& t) {
  if (t.pendingFrames == 0) return;
  putByte(t.calls, static_cast<uint8_t>(CallTag::Frames));
  putVarint(t.calls, t.pendingFrames);
  putSigned(t.calls, t.frameDelta);
  t.pendingFrames = 0;
}

void putCall(RunTape& t, CallTag tag) {
  flushFrames(t);
  putByte(t.calls, static_cast<uint8_t>(tag));
}

// What of the game at launch steers the mission: written by the recorder,
// read back onto a fresh game by the replay.
struct LaunchState {
  std::string version;
  uint64_t buildId = 0, checkEvery = RUN_CHECK_EVERY;
  uint32_t campaignSeed = 0;
  std::array<uint32_t, 4> play{};
  int start = 0;
  std::string callsign;
  uint32_t nextId = 1;
  uint64_t sectorsBuilt = 0;
  double W = 0, H = 0, last = 0;
  std::array<double, 2> stickHeight{}, sticks{};
  uint64_t keys = 0;
  std::array<std::optional<int>, 2> stickOwners{};
  PadState pad;
  bool resizePending = false, scoreDialogOpen = false;
};

LaunchState launchStateOf(const Game& g, int start) {
  LaunchState s;
  s.version = RANK_VERSION;
  s.buildId = coreBuildId();
  s.campaignSeed = g.page.campaignSeed;
  std::copy(std::begin(g.page.playRng.s), std::end(g.page.playRng.s), s.play.begin());
  s.start = start;
  s.callsign = g.page.ranking.callsign;
  s.nextId = g.page.nextId;
  s.sectorsBuilt = g.page.sectorsBuilt;
  s.W = g.page.W;
  s.H = g.page.H;
  s.last = g.page.last;
  s.stickHeight = g.page.console.stickHeight;
  s.sticks = g.input.sticks;
  for (std::size_t k = 0; k < static_cast<std::size_t>(HeldKey::Count); ++k)
    if (g.input.keys.has(static_cast<HeldKey>(k))) s.keys |= uint64_t{1} << k;
  s.stickOwners = g.input.stickOwners;
  s.pad = g.page.console.pad;
  s.resizePending = g.page.console.resizePending;
  s.scoreDialogOpen = g.page.scoreDialogOpen;
  return s;
}

void putLaunchState(Bytes& out, const LaunchState& s) {
  out.insert(out.end(), std::begin(MAGIC), std::end(MAGIC));
  putByte(out, RUN_RECORD_FORMAT);
  putText(out, s.version);
  putRaw64(out, s.buildId);
  putVarint(out, s.checkEvery);
  putVarint(out, s.campaignSeed);
  for (uint32_t w : s.play) putVarint(out, w);
  putVarint(out, static_cast<uint64_t>(s.start));
  putText(out, s.callsign);
  putVarint(out, s.nextId);
  putVarint(out, s.sectorsBuilt);
  for (double v : {s.W, s.H, s.stickHeight[0], s.stickHeight[1], s.last}) putDouble(out, v);
  putVarint(out, s.keys);
  for (double v : s.sticks) putDouble(out, v);
  for (const auto& owner : s.stickOwners) putVarint(out, owner ? zigzag(*owner) + 1 : 0);
  putVarint(out, s.pad.connected ? s.pad.axes.size() + s.pad.buttons.size() : 0);
  if (s.pad.connected) {
    for (float v : s.pad.axes) putFloat(out, v);
    for (float v : s.pad.buttons) putFloat(out, v);
  }
  putByte(out, static_cast<uint8_t>((s.resizePending ? 1 : 0) | (s.scoreDialogOpen ? 2 : 0)));
}

// The header, or an error.
std::optional<std::string> readLaunchState(ByteReader& r, LaunchState& s) {
  for (char c : MAGIC)
    if (r.byte() != static_cast<uint8_t>(c)) return "not a run record";
  const uint8_t format = r.byte();
  if (r.failed) return "truncated header";
  if (format != RUN_RECORD_FORMAT)
    return "record format " + std::to_string(format) + " is not " +
           std::to_string(RUN_RECORD_FORMAT);
  s.version = r.text();
  s.buildId = r.raw64();
  s.checkEvery = r.varint();
  s.campaignSeed = static_cast<uint32_t>(r.varint());
  for (uint32_t& w : s.play) w = static_cast<uint32_t>(r.varint());
  const uint64_t start = r.varint();
  s.callsign = r.text();
  const uint64_t nextId = r.varint();
  s.sectorsBuilt = r.varint();
  for (double* v : {&s.W, &s.H, &s.stickHeight[0], &s.stickHeight[1], &s.last}) *v = r.number();
  s.keys = r.varint();
  for (double& v : s.sticks) v = r.number();
  for (auto& owner : s.stickOwners) {
    const uint64_t v = r.varint();
    if (v > 0) owner = static_cast<int>(unzigzag(v - 1));
  }
  const uint64_t padValues = r.varint();
  s.pad.connected = padValues > 0;
  if (s.pad.connected && padValues != s.pad.axes.size() + s.pad.buttons.size())
    return "malformed gamepad reading in the header";
  if (s.pad.connected) {
    for (float& v : s.pad.axes) v = r.single();
    for (float& v : s.pad.buttons) v = r.single();
  }
  const uint8_t flags = r.byte();
  if (r.failed) return "truncated header";
  if (s.buildId != coreBuildId()) return "recorded by another core build";
  if (s.checkEvery == 0 || start >= static_cast<uint64_t>(TOTAL_LEVELS) || nextId > UINT32_MAX ||
      s.keys >> static_cast<int>(HeldKey::Count) != 0 || flags > 3)
    return "malformed header";
  s.start = static_cast<int>(start);
  s.nextId = static_cast<uint32_t>(nextId);
  s.resizePending = flags & 1;
  s.scoreDialogOpen = flags & 2;
  return std::nullopt;
}

void applyLaunchState(Game& g, const LaunchState& s) {
  g.page.campaignSeed = s.campaignSeed;
  std::copy(s.play.begin(), s.play.end(), std::begin(g.page.playRng.s));
  g.page.ranking.callsign = s.callsign;
  g.page.gate.open = false;
  g.page.nextId = s.nextId;
  g.page.sectorsBuilt = s.sectorsBuilt;
  g.page.W = s.W;
  g.page.H = s.H;
  g.page.last = s.last;
  g.page.console.stickHeight = s.stickHeight;
  g.input.sticks = s.sticks;
  g.input.keys.clear();
  for (std::size_t k = 0; k < static_cast<std::size_t>(HeldKey::Count); ++k)
    if (s.keys >> k & 1) g.input.keys.press(static_cast<HeldKey>(k));
  g.input.stickOwners = s.stickOwners;
  g.page.console.pad = s.pad;
  g.page.console.resizePending = s.resizePending;
  g.page.scoreDialogOpen = s.scoreDialogOpen;
}

void putEventText(uint8_t& mask, uint8_t bit, const std::string& now, std::string& last,
                  Bytes& fields) {
  if (now == last) return;
  mask |= bit;
  putText(fields, now);
  last = now;
}
}  // namespace

uint64_t coreBuildId() {
  return CORE_BUILD_ID;
}

void beginRunRecord(Game& g, int start) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Replaying) return;  // the replay is the record
  FinishedRun last = std::move(t.last);
  Bytes header = std::move(t.header), calls = std::move(t.calls), reads = std::move(t.reads);
  t = RunTape{};
  t.last = std::move(last);
  // The buffers of the last mission are kept: a new one appends without growing.
  t.header = std::move(header);
  t.calls = std::move(calls);
  t.reads = std::move(reads);
  t.header.clear();
  t.calls.clear();
  t.reads.clear();
  t.calls.reserve(RESERVE_BYTES);
  t.reads.reserve(RESERVE_BYTES);
  putLaunchState(t.header, launchStateOf(g, start));
  t.mode = TapeMode::Recording;
}

void recordFrame(Game& g, double t) {
  RunTape& tape = g.page.tape;
  if (tape.mode != TapeMode::Recording) return;
  ++tape.framesSeen;
  int64_t ticks = 0;
  if (!milliTicks(t, &ticks)) {
    putCall(tape, CallTag::Frame);
    putDouble(tape.calls, t);
    return;
  }
  const int64_t delta =
      static_cast<int64_t>(static_cast<uint64_t>(ticks) - static_cast<uint64_t>(tape.frameTicks));
  if (tape.pendingFrames == 0 || delta != tape.frameDelta) {
    flushFrames(tape);
    tape.frameDelta = delta;
  }
  ++tape.pendingFrames;
  tape.frameTicks = ticks;
}

void recordFrameEnd(Game& g) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Recording && t.framesSeen % RUN_CHECK_EVERY == 0) {
    putCall(t, CallTag::Check);
    putRaw64(t.calls, stateDigest(g));
  }
  // The score is the mission's last word: the destruction, the victory or
  // the dialog all end in it being saved.
  if (t.mode != TapeMode::Off && !t.ended && g.run.scoreSaved) endRunRecord(g);
}

void recordEvent(Game& g, const PageEvent& e) {
  RunTape& t = g.page.tape;
  if (t.mode != TapeMode::Recording || e.type == "fetchdone") return;
  putCall(t, CallTag::Event);
  // The mask goes first but is known only once the fields are written.
  const std::size_t maskAt = t.calls.size();
  putByte(t.calls, 0);
  uint8_t mask = 0;
  putEventText(mask, TYPE, e.type, t.evType, t.calls);
  putEventText(mask, TARGET, e.target, t.evTarget, t.calls);
  putEventText(mask, KEY, e.key, t.evKey, t.calls);
  putEventText(mask, VALUE, e.value, t.evValue, t.calls);
  int64_t x = 0, y = 0;
  if (!milliTicks(e.x, &x) || x != t.evX) {
    mask |= X;
    putMilli(t.calls, e.x, &t.evX);
  }
  if (!milliTicks(e.y, &y) || y != t.evY) {
    mask |= Y;
    putMilli(t.calls, e.y, &t.evY);
  }
  if (e.flags != t.evFlags) {
    mask |= FLAGS;
    putSigned(t.calls, e.flags);
    t.evFlags = e.flags;
  }
  t.calls[maskAt] = mask;
}

void recordResize(Game& g) {
  if (g.page.tape.mode == TapeMode::Recording) putCall(g.page.tape, CallTag::Resize);
}

bool steeringProbe(const std::string& name) {
  for (const ProbeCall& c : steeringCalls())
    if (c.recorded && name == c.name) return true;
  return false;
}

void recordProbe(Game& g, const std::string& name, const std::string& args) {
  RunTape& t = g.page.tape;
  if (t.mode != TapeMode::Recording || !steeringProbe(name)) return;
  putCall(t, CallTag::Probe);
  putText(t.calls, name);
  putText(t.calls, args);
}

void endRunRecord(Game& g) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Off || t.ended) return;
  t.ended = true;
  t.endScore = g.run.score;
  t.endLevel = g.run.level;
  t.endDigest = stateDigest(g);
  // What follows the end (the menu's demo) is no part of the run.
  if (t.mode != TapeMode::Recording) {
    t.mode = TapeMode::Off;
    return;
  }
  putCall(t, CallTag::End);
  putDouble(t.calls, t.endScore);
  putVarint(t.calls, static_cast<uint64_t>(t.endLevel));
  putRaw64(t.calls, t.endDigest);
  flushReads(t);
  Bytes& out = t.last.bytes;
  out = t.header;
  putVarint(out, t.calls.size());
  out.insert(out.end(), t.calls.begin(), t.calls.end());
  putVarint(out, t.reads.size());
  out.insert(out.end(), t.reads.begin(), t.reads.end());
  t.last.score = t.endScore;
  t.last.level = t.endLevel;
  t.last.digest = t.endDigest;
  t.mode = TapeMode::Off;
}

namespace {
// A section of the record: its length, then its bytes.
std::optional<ByteReader> section(ByteReader& r) {
  const uint64_t n = r.varint();
  if (r.failed || n > r.left()) return std::nullopt;
  ByteReader s{r.data + r.pos, static_cast<std::size_t>(n), 0, false};
  r.pos += static_cast<std::size_t>(n);
  return s;
}

bool readEvent(ByteReader& r, RunTape& t, PageEvent& e) {
  const uint8_t mask = r.byte();
  if (mask > 127) return false;
  if (mask & TYPE) t.evType = r.text();
  if (mask & TARGET) t.evTarget = r.text();
  if (mask & KEY) t.evKey = r.text();
  if (mask & VALUE) t.evValue = r.text();
  e.type = t.evType;
  e.target = t.evTarget;
  e.key = t.evKey;
  e.value = t.evValue;
  e.x = static_cast<double>(t.evX) / 1000;
  e.y = static_cast<double>(t.evY) / 1000;
  if (mask & X) e.x = r.milli(&t.evX);
  if (mask & Y) e.y = r.milli(&t.evY);
  if (mask & FLAGS) t.evFlags = static_cast<int>(r.signedVarint());
  e.flags = t.evFlags;
  return !r.failed;
}
}  // namespace

ReplayStepper::ReplayStepper() = default;
ReplayStepper::~ReplayStepper() = default;

namespace {
double spentSeconds(const ReplayStepper& s) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.began).count();
}

bool stop(ReplayStepper& s, std::string error) {
  if (s.out.error.empty()) s.out.error = std::move(error);
  s.over = true;
  return false;
}

// After every call: a read that left the record is a divergence here.
bool inStep(ReplayStepper& s) {
  if (!s.game->page.tape.outOfStep) return true;
  s.out.divergedAt = s.out.frames;
  return stop(s, "the replay left the recorded reads at frame " + std::to_string(s.out.frames));
}

// Before every call: events and probe calls cost time too.
bool inTime(ReplayStepper& s) {
  return spentSeconds(s) <= s.limits.maxSeconds ||
         stop(s, "time limit of " + std::to_string(s.limits.maxSeconds) + " s reached");
}

bool replayFrame(ReplayStepper& s, double t) {
  if (s.out.frames >= s.limits.maxFrames)
    return stop(s, "frame limit of " + std::to_string(s.limits.maxFrames) + " reached");
  if (!inTime(s)) return false;
  frame(*s.game, t);
  s.frameTime = t;
  ++s.out.frames;
  return inStep(s);
}

// The next frame of the open run of equal gaps.
bool replayRunFrame(ReplayStepper& s) {
  RunTape& t = s.game->page.tape;
  --s.runLeft;
  t.frameTicks =
      static_cast<int64_t>(static_cast<uint64_t>(t.frameTicks) + static_cast<uint64_t>(s.runDelta));
  return replayFrame(s, static_cast<double>(t.frameTicks) / 1000);
}

void replayEnd(ReplayStepper& s) {
  ByteReader& c = s.calls;
  ReplayResult& out = s.out;
  const RunTape& t = s.game->page.tape;
  out.claimedScore = c.number();
  out.claimedLevel = static_cast<int>(c.varint() % TOTAL_LEVELS);
  out.claimedDigest = c.raw64();
  if (c.failed) return;
  s.ended = true;
  s.over = true;
  if (!t.ended || t.replay.left() > 0 || t.pendingPadSame > 0) {
    out.divergedAt = out.frames;
    stop(s, "the replay did not end where the record does");
  } else if (t.endDigest != out.claimedDigest) {
    out.divergedAt = out.frames;
    stop(s, "final state differs at frame " + std::to_string(out.frames));
  } else if (!c.atEnd()) {
    stop(s, "calls after the end of the record");
  }
}

// One call of the record other than a frame; false when the replay stops.
bool replayCall(ReplayStepper& s, CallTag tag) {
  ByteReader& c = s.calls;
  Game& g = *s.game;
  RunTape& t = g.page.tape;
  switch (tag) {
    case CallTag::Event: {
      PageEvent e;
      if (!readEvent(c, t, e) || !inTime(s)) return !c.failed && !s.over;
      handleEvent(g, e);
      return inStep(s);
    }
    case CallTag::Resize:
      pageResized(g);
      return inStep(s);
    case CallTag::Check: {
      const uint64_t digest = c.raw64();
      if (!c.failed && digest != stateDigest(g)) {
        s.out.divergedAt = s.out.frames;
        return stop(s, "state checksum differs at frame " + std::to_string(s.out.frames));
      }
      return true;
    }
    case CallTag::Probe: {
      const std::string name = c.text();
      const std::string args = c.text();
      if (c.failed || !inTime(s)) return !s.over;
      if (!steeringProbe(name))
        return stop(s, "probe call " + name + " is not one a record may hold");
      s.out.probed = true;
      probeQuery(g, name, args);
      return inStep(s);
    }
    case CallTag::End:
      replayEnd(s);
      return !s.over;
    default:
      return stop(s, "unknown call " + std::to_string(static_cast<int>(tag)));
  }
}
}  // namespace

bool openReplay(ReplayStepper& s, Bytes bytes, const ReplayLimits& limits) {
  s.began = std::chrono::steady_clock::now();
  s.limits = limits;
  if (bytes.size() > limits.maxBytes)
    return stop(s, "record of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                       std::to_string(limits.maxBytes));
  s.bytes = std::move(bytes);
  ByteReader r = readerOf(s.bytes);
  LaunchState launch;
  if (const auto error = readLaunchState(r, launch)) return stop(s, *error);
  s.out.run = RunIdentity{launch.version, launch.buildId, launch.campaignSeed,
                          launch.play,    launch.start,   launch.callsign};
  auto calls = section(r);
  auto reads = calls ? section(r) : std::nullopt;
  if (!calls || !reads) return stop(s, "truncated record");
  if (!r.atEnd()) return stop(s, "bytes after the record");

  s.game = std::make_unique<Game>();
  Game& g = *s.game;
  startHeadless(g, launch.campaignSeed, 0);
  applyLaunchState(g, launch);
  RunTape& t = g.page.tape;
  t.mode = TapeMode::Replaying;
  t.replay = *reads;
  s.calls = *calls;
  s.frameTime = launch.last;
  if (!launchMission(g, launch.start))
    return stop(s, "the record's callsign cannot start a mission");
  return inStep(s);
}

bool stepReplay(ReplayStepper& s) {
  ByteReader& c = s.calls;
  while (!s.over) {
    if (s.runLeft > 0) {
      replayRunFrame(s);
      return !s.over;
    }
    if (c.atEnd()) return stop(s, "the record has no end");
    const auto tag = static_cast<CallTag>(c.byte());
    bool going = true;
    if (tag == CallTag::Frames) {
      s.runLeft = c.varint();
      s.runDelta = c.signedVarint();
      if (c.failed) s.runLeft = 0;
    } else if (tag == CallTag::Frame) {
      const double at = c.number();
      if (!c.failed) {
        replayFrame(s, at);
        if (c.failed || s.over)
          going = false;
        else
          return true;
      }
    } else {
      going = replayCall(s, tag);
    }
    if (c.failed) return stop(s, "truncated or malformed calls at byte " + std::to_string(c.pos));
    if (!going) return false;
  }
  return false;
}

ReplayResult replayResult(const ReplayStepper& s) {
  ReplayResult out = s.out;
  if (s.game) {
    const Game& g = *s.game;
    const RunTape& t = g.page.tape;
    out.score = t.ended ? t.endScore : g.run.score;
    out.level = t.ended ? t.endLevel : g.run.level;
    out.digest = t.ended ? t.endDigest : stateDigest(g);
  }
  out.seconds = spentSeconds(s);
  return out;
}

ReplayResult replayRun(const Bytes& bytes, const ReplayLimits& limits) {
  ReplayStepper s;
  if (openReplay(s, bytes, limits))
    while (stepReplay(s)) {
    }
  return replayResult(s);
}

}  // namespace game

/*
 * Records a mission as a launch header plus a stream of calls, and replays such a record on a
 * fresh headless game to see that it reaches the same states. While recording, the page's tape
 * collects the calls in the order they happened, and the end of the mission joins header, calls
 * and reads into the finished bytes. A replay is opened first, which creates its game, and is then
 * stepped frame by frame until the record's end or the first error. Both directions code values
 * against the last ones kept in RunTape, so writer and reader must update them alike.
 */
#include "shell/run_record.h"

#include <core_build_id.h>  // made by the build: a hash of the core's sources

#include <array>
#include <chrono>
#include <memory>

#include "base/hasher.h"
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
constexpr std::size_t RESERVE_BYTES = 64 * 1024;  // a few minutes of play without growing

// The byte that opens a call, followed by its payload: Frames has a count and a gap, Frame an
// exact time, Event a mask and the changed fields, Check a digest, Probe a name and arguments, End
// the score, level and digest. Resize has none.
enum class CallTag : uint8_t {
  Frames = 1,
  Frame = 2,
  Event = 3,
  Resize = 4,
  Check = 5,
  Probe = 6,
  End = 7
};

// Bits of the mask that opens an event: a set bit means the field follows, a clear one that it
// equals the last event's. An event that differs only in x and y has mask 16 + 32 = 48. The fields
// follow in bit order, which recordEvent and readEvent must both keep.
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

// Writes the open run of equally spaced frames as one call. Three frames with a gap of 16000 ticks
// become the count 3 and the gap 16000. frameTicks stays, as the next gap is measured from it.
void flushFrames(RunTape& t) {
  if (t.pendingFrames == 0) return;
  putByte(t.calls, static_cast<uint8_t>(CallTag::Frames));
  putVarint(t.calls, t.pendingFrames);
  putSigned(t.calls, t.frameDelta);
  t.pendingFrames = 0;
}

// Every call except Frames starts here. The flush comes first because waiting frames were played
// before this call; without it a replay would make the call too early.
void putCall(RunTape& t, CallTag tag) {
  flushFrames(t);
  putByte(t.calls, static_cast<uint8_t>(tag));
}

// The game's state at launch and the header, field by field: copied into the
// header when a mission is recorded, back onto a fresh game when replayed.
struct LaunchLink {
  bool toHeader;
  template <class Field, class Value>
  void operator()(Field& game, Value& header) const {
    if (toHeader)
      header = static_cast<Value>(game);
    else
      game = static_cast<Field>(header);
  }
};

// One list serves both directions, so a field added here is both saved and restored. The random
// state, held keys and pad need conversion and are handled by the two callers.
void linkLaunch(Game& g, RunHeader& h, const LaunchLink& link) {
  link(g.page.campaignSeed, h.campaignSeed);
  link(g.page.ranking.callsign, h.callsign);
  link(g.page.W, h.W);
  link(g.page.H, h.H);
  link(g.page.last, h.last);
  link(g.page.console.stickHeight, h.stickHeight);
  link(g.input.sticks, h.sticks);
  link(g.input.stickOwners, h.owners);
  link(g.page.console.resizePending, h.resizePending);
  link(g.page.scoreDialogOpen, h.scoreDialogOpen);
}

// The play generator is saved as its current state, not as a seed, so a replay draws the same
// numbers from here on. Held keys become bits: keys 0 and 3 held give 1 + 8 = 9. A pad that is not
// connected leaves its list empty, which applyLaunchHeader reads back as no pad.
RunHeader launchHeaderOf(Game& g, int start) {
  RunHeader h;
  h.version = RANK_VERSION;
  h.buildId = coreBuildId();
  h.checkEvery = RUN_CHECK_EVERY;
  std::copy(std::begin(g.page.playRng.s), std::end(g.page.playRng.s), h.play.begin());
  h.start = static_cast<uint64_t>(start);
  linkLaunch(g, h, LaunchLink{true});
  for (std::size_t k = 0; k < static_cast<std::size_t>(HeldKey::Count); ++k)
    if (g.input.keys.has(static_cast<HeldKey>(k))) h.keys |= uint64_t{1} << k;
  const PadState& pad = g.page.console.pad;
  if (pad.connected) {
    h.pad.assign(pad.axes.begin(), pad.axes.end());
    h.pad.insert(h.pad.end(), pad.buttons.begin(), pad.buttons.end());
  }
  return h;
}

// The record format has its own sizes. The build stops here if the game's levels, pad or keys no
// longer match them, since the copies and shifts in this file rely on it.
static_assert(RUN_LEVELS == TOTAL_LEVELS);
static_assert(RUN_PAD_VALUES == std::tuple_size_v<decltype(PadState::axes)> +
                                    std::tuple_size_v<decltype(PadState::buttons)>);
static_assert(static_cast<int>(HeldKey::Count) <= RUN_HELD_KEY_BITS);

// What only this build can judge of a header: its build and its held keys.
std::optional<std::string> launchError(const RunHeader& h) {
  if (h.buildId != coreBuildId()) return "recorded by another core build";
  // A bit at or above the key count names no key: with 10 keys, the value 1024 shifted right by 10
  // leaves 1 and is refused. The first test skips the shift when the keys fill all the bits, as
  // shifting a word by its full width is undefined.
  if (static_cast<int>(HeldKey::Count) < RUN_HELD_KEY_BITS &&
      h.keys >> static_cast<int>(HeldKey::Count) != 0)
    return "malformed header: unknown held keys";
  if (h.checkEvery != RUN_CHECK_EVERY) return "malformed header: checksum interval";
  return std::nullopt;
}

// Overwrites what start-up left in the game, so it must run after startHeadless and before
// launchMission. Keys and pad are cleared first, so only what the header holds remains.
void applyLaunchHeader(Game& g, const RunHeader& h) {
  // linkLaunch takes a header it may write to, hence the copy, though in this direction it only
  // reads it.
  RunHeader copy = h;
  std::copy(h.play.begin(), h.play.end(), std::begin(g.page.playRng.s));
  linkLaunch(g, copy, LaunchLink{false});
  g.page.gate.open = false;
  g.input.keys.clear();
  for (std::size_t k = 0; k < static_cast<std::size_t>(HeldKey::Count); ++k)
    if (h.keys >> k & 1) g.input.keys.press(static_cast<HeldKey>(k));
  PadState& pad = g.page.console.pad;
  pad = PadState{};
  pad.connected = !h.pad.empty();
  if (pad.connected) {
    std::copy_n(h.pad.begin(), pad.axes.size(), pad.axes.begin());
    std::copy_n(h.pad.begin() + static_cast<std::ptrdiff_t>(pad.axes.size()), pad.buttons.size(),
                pad.buttons.begin());
  }
}

// Writes a text only if it differs from the last event's, and then makes it the new last one.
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
  // The replay is the record; a launch after the one it opened with is a
  // second mission, which no record may hold.
  if (t.mode == TapeMode::Replaying || t.launchedAgain) {
    t.launchedAgain = t.launchedAgain || t.launched;
    t.launched = true;
    return;
  }
  // The last finished run is carried over the reset, so it can still be read while the next
  // mission is being recorded.
  FinishedRun last = std::move(t.last);
  Bytes calls = std::move(t.calls), reads = std::move(t.reads);
  t = RunTape{};
  t.last = std::move(last);
  // The buffers of the last mission are kept: a new one appends without growing.
  t.calls = std::move(calls);
  t.reads = std::move(reads);
  t.calls.clear();
  t.reads.clear();
  t.calls.reserve(RESERVE_BYTES);
  t.reads.reserve(RESERVE_BYTES);
  t.launch = launchHeaderOf(g, start);
  t.mode = TapeMode::Recording;
}

// Adds a frame time to the tape. Times that fit whole thousandths are kept as runs of equal gaps:
// after tick 0, the times 16, 32 and 48 all have gap 16000 and only raise the count. A following
// 65 has gap 17000, so the run is written out and a new one begins.
void recordFrame(Game& g, double t) {
  RunTape& tape = g.page.tape;
  if (tape.mode != TapeMode::Recording) return;
  ++tape.framesSeen;
  int64_t ticks = 0;
  // A time that does not fit is written exactly as a double. It leaves frameTicks alone, and so
  // does the replay, so the next gap has the same base on both sides.
  if (!milliTicks(t, &ticks)) {
    putCall(tape, CallTag::Frame);
    putDouble(tape.calls, t);
    return;
  }
  // Subtracted as unsigned because signed overflow is undefined; replayRunFrame adds the gap back
  // the same way.
  const int64_t delta =
      static_cast<int64_t>(static_cast<uint64_t>(ticks) - static_cast<uint64_t>(tape.frameTicks));
  if (tape.pendingFrames == 0 || delta != tape.frameDelta) {
    flushFrames(tape);
    tape.frameDelta = delta;
  }
  ++tape.pendingFrames;
  tape.frameTicks = ticks;
}

// The saved score is looked for in a replay as well as in a recording, so both end through
// endRunRecord and replayEnd has an end state to compare.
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
  // A coordinate that does not fit whole thousandths is written every time, since it cannot be
  // compared with the last one in ticks.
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

// Tells whether a record may hold this probe call. The recorder and the replay both ask it, so
// damage passes but launch, whose row is not marked recorded, does not. With an empty table every
// name is refused.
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

// Closes the tape once; later calls change nothing because ended is set. A recording writes its
// End call and becomes the last finished run, while a replay only notes its score, level and
// digest for replayEnd.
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
  // Reads still waiting must be written out before the record is put together, or they would be
  // lost from it.
  flushReads(t);
  t.last.bytes = writeRunRecord(t.launch, t.calls, t.reads);
  t.last.score = t.endScore;
  t.last.level = t.endLevel;
  t.last.digest = t.endDigest;
  t.mode = TapeMode::Off;
}

namespace {
// The reverse of recordEvent: fields whose bit is clear are taken from the last event on the tape,
// which is updated for the next one.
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

ReplayStepper::ReplayStepper() {
  // The run key starts from the FNV offset. Launch seeds, start sector, each matching checksum and
  // the confirmed final digest are then folded in, in that order.
  out.runKey = FNV_OFFSET;
}
ReplayStepper::~ReplayStepper() = default;

namespace {
// Uses the steady clock, so a change of the system time cannot shorten or stretch the limit.
double spentSeconds(const ReplayStepper& s) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.began).count();
}

// Keeps the first error, as later ones may only follow from it. It always returns false so that
// callers can return its result directly.
bool stop(ReplayStepper& s, std::string error) {
  if (s.out.error.empty()) s.out.error = std::move(error);
  s.over = true;
  return false;
}

// The run key takes in one more value.
void foldKey(ReplayStepper& s, uint64_t v) {
  Hasher key{s.out.runKey};
  key.word(v);
  s.out.runKey = key.h;
}

// After every call: a read that left the record is a divergence here, and a
// record holds one mission.
bool inStep(ReplayStepper& s) {
  const RunTape& t = s.game->page.tape;
  if (t.launchedAgain) return stop(s, "a second mission inside the record");
  if (!t.outOfStep) return true;
  s.out.divergedAt = s.out.frames;
  return stop(s, "the replay left the recorded reads at frame " + std::to_string(s.out.frames));
}

// Before every call: events and probe calls cost time too.
bool inTime(ReplayStepper& s) {
  return spentSeconds(s) <= s.limits.maxSeconds ||
         stop(s, "time limit of " + std::to_string(s.limits.maxSeconds) + " s reached");
}

// Both limits are tested before the frame is played, so with maxFrames 100 the frame after the
// hundredth is refused.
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

// Compares the replay's own end with the record's. The mission must have ended, no recorded reads
// may be left over, the digests must agree and nothing may follow. Only then does the final digest
// enter the run key.
void replayEnd(ReplayStepper& s) {
  ByteReader& c = s.calls;
  ReplayResult& out = s.out;
  const RunTape& t = s.game->page.tape;
  out.claimedScore = c.number();
  // The remainder keeps the claimed level within the known sectors whatever number the record
  // holds.
  out.claimedLevel = static_cast<int>(c.varint() % TOTAL_LEVELS);
  out.claimedDigest = c.raw64();
  // A cut-off end is left to stepReplay, which reports the failed reader with its byte position.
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
  } else {
    foldKey(s, t.endDigest);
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
      const uint64_t now = stateDigest(g);
      // The digest is compared only if it was read whole; a failed read is reported by stepReplay
      // instead.
      if (!c.failed && digest != now) {
        s.out.divergedAt = s.out.frames;
        return stop(s, "state checksum differs at frame " + std::to_string(s.out.frames));
      }
      foldKey(s, now);
      return true;
    }
    case CallTag::Probe: {
      const std::string name = c.text();
      const std::string args = c.text();
      if (c.failed || !inTime(s)) return !s.over;
      if (!steeringProbe(name))
        return stop(s, "probe call " + name + " is not one a record may hold");
      // Marks the result as steered by probe calls. Playing the call through probeQuery writes
      // nothing to the tape, as recordProbe acts only while recording.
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
  RunRecordParts parts;
  if (const auto error = readRunRecord(s.bytes, parts)) return stop(s, *error);
  const RunHeader& launch = parts.header;
  const int start = static_cast<int>(launch.start);
  s.out.run = RunIdentity{launch.version, launch.buildId, launch.campaignSeed,
                          launch.play,    start,          launch.callsign};
  if (const auto error = launchError(launch)) return stop(s, *error);
  for (uint32_t w : launch.play) foldKey(s, w);
  foldKey(s, launch.campaignSeed);
  foldKey(s, launch.start);

  s.game = std::make_unique<Game>();
  Game& g = *s.game;
  startHeadless(g, launch.campaignSeed, 0);
  g.page.offscreen = true;  // play alone: nothing of a replay is drawn, heard or written
  applyLaunchHeader(g, launch);
  RunTape& t = g.page.tape;
  // The tape must be replaying before the launch, so that beginRunRecord keeps it and its reads
  // instead of starting a new recording.
  t.mode = TapeMode::Replaying;
  t.replay = parts.reads;
  s.calls = parts.calls;
  s.frameTime = launch.last;
  if (!launchMission(g, start)) return stop(s, "the record's callsign cannot start a mission");
  return inStep(s);
}

// Plays the record on to its next frame and returns true, or false once the replay is over. Calls
// before that frame are made in the same step: for an event, a resize and a run of three frames,
// the first step does both calls and one frame, and the next two steps one frame each.
bool stepReplay(ReplayStepper& s) {
  ByteReader& c = s.calls;
  while (!s.over) {
    if (s.runLeft > 0) {
      if (s.game->page.tape.ended) return stop(s, "the record goes on after its mission ended");
      replayRunFrame(s);
      return !s.over;
    }
    if (c.atEnd()) return stop(s, "the record has no end");
    const auto tag = static_cast<CallTag>(c.byte());
    // The record's end follows the call that ended its mission at once.
    if (s.game->page.tape.ended && tag != CallTag::End)
      return stop(s, "the record goes on after its mission ended");
    bool going = true;
    if (tag == CallTag::Frames) {
      // Only opens the run; the loop's next turn plays its first frame. A failed read clears the
      // count so that no frame of it is played.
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

// Score, level and digest come from the replayed game, not from the record's claims. After the end
// they are the values kept on the tape, since the game itself may have moved on. Without a game,
// when opening failed early, they stay as they were.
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

// Plays a whole record in one go. The result is returned in every case, so a refused record comes
// back with its error set.
ReplayResult replayRun(const Bytes& bytes, const ReplayLimits& limits) {
  ReplayStepper s;
  if (openReplay(s, bytes, limits))
    while (stepReplay(s)) {
    }
  return replayResult(s);
}

}  // namespace game

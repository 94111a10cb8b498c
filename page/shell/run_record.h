// The run record: everything a mission received from outside, so that it can
// be replayed bit for bit without the page (tests, corecli replay, a server
// that checks a score).
//
// What reaches the simulation from outside, and what of it is recorded:
//   - The entry points (shell/exports.cpp). frame(t): its time stamp sets the
//     step and times the landing and warp sequences (recorded, every frame).
//     handleEvent: keys, pointer, wheel, touch, buttons, focus, visibility,
//     fullscreen changes, dialog actions (recorded, all but "fetchdone": a
//     ranking answer fills the ranking tables and never reaches play).
//     resize: the page's size observer (recorded; its measurements below).
//   - Reads from the page that steer play, through game/run_tape.h: the page
//     clock where it is kept in the game (landing and warp start, the quit
//     dialog's open time, which a held dialog adds to the sequence's start,
//     the pointer's last move, which times the aim's return to centre); the
//     combat canvas's size (aim and pointer coordinates are taken against it)
//     and the touch sticks' travel; the gamepad, read every frame.
//   - Not recorded, because they only shape output: the device pixel ratio
//     and the instrument slots, the landing canvas's box (backing stores and
//     where instruments are drawn), the clock read by the drawing's
//     animations, the step timing and the fullscreen notice, whether the page
//     is shown fullscreen (the button's words and the key lock), reduced
//     motion (the menu logo), the audio clock and clip readiness (when sounds
//     play), the weather clock (ambient sound), and for the ranking the wall
//     clock (a row's date), crypto bytes (row ids), storage, region names,
//     the page settings and the online state.
//   - The state of the game at launch that play depends on is the header:
//     the seeds, the start level, the callsign, the stable id counter and the
//     count of sectors built, the measured layout, the held keys and sticks,
//     the last gamepad reading and the last frame's time stamp.
//   - Probe queries that change play (tests force a destruction or a portal
//     through them) are recorded as their own kind of call, so such a run
//     replays too, in a build linked with them (shell/probe_steering.cpp); a
//     record that holds one says so, and a build without them (the page
//     players get, the ranking server's replayer) refuses it.
//
// Format (all integers LEB128 varints unless raw; "milli" numbers are the
// change of their thousandths from the previous one, or raw bits when off
// that grid; strings are a varint length and UTF-8 bytes):
//   "VXRR", format version (1 byte)
//   header: game version (string), core build id (raw 8 bytes), checksum
//     interval, campaign seed, play stream (4 words), start level, callsign,
//     next id, sectors built, page W and H, stick heights (2), last frame
//     time (raw doubles), held keys (bits), sticks (2 raw doubles), stick
//     owners (2, 0 for none else zigzag id + 1), gamepad (count, raw floats),
//     flags (bit 0 resize pending, bit 1 score dialog open)
//   calls: length, then items: 1 frames (count, zigzag tick delta: count
//     frames whose time stamps each move on by delta thousandths), 2 frame
//     (raw double time stamp), 3 event (mask of changed fields, then those of
//     type, target, key, value, x, y (milli), flags (zigzag)), 4 resize,
//     5 check (raw 8-byte state digest after the frame, every interval frames),
//     6 probe (name, arguments), 7 end (raw double score, level, raw digest)
//   reads: length, then items: 1 clock (milli), 2 size (two milli from 0),
//     3 gamepad (count, raw floats), 4 gamepad unchanged (count)
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/byte_codec.h"

namespace game {

struct Game;
struct PageEvent;

inline constexpr uint8_t RUN_RECORD_FORMAT = 1;
inline constexpr uint64_t RUN_CHECK_EVERY = 60;  // frames between state checksums

// Changes whenever the core's sources change (a hash of them made by the
// build), so a record is only ever judged by the build that can replay it.
uint64_t coreBuildId();

// Starts a fresh record for the mission being launched at this level.
void beginRunRecord(Game& g, int start);
// The entry points append to it (no-ops unless recording).
void recordFrame(Game& g, double t);
void recordFrameEnd(Game& g);  // checksum every RUN_CHECK_EVERY frames; the end at the score
void recordEvent(Game& g, const PageEvent& e);
void recordResize(Game& g);
// Whether a record may hold this probe call: a recorded row of the probe's
// table of calls that change play (shell/probe_calls.h), so never in a build
// linked without that table. Only those calls are recorded.
bool steeringProbe(const std::string& name);
void recordProbe(Game& g, const std::string& name, const std::string& args);
// The mission is over: score, level and digest. Recording, the record is
// finished and kept as the last one; replaying, the end is noted for the replay.
void endRunRecord(Game& g);

struct ReplayLimits {
  uint64_t maxFrames = 60 * 60 * 60 * 3;  // three hours of play at 60 frames a second
  double maxSeconds = 60;                 // wall time
  std::size_t maxBytes = 8u << 20;
};

// Who flew the run and from where, as the record's header says.
struct RunIdentity {
  std::string version;
  uint64_t buildId = 0;
  uint32_t campaignSeed = 0;
  std::array<uint32_t, 4> play{};  // the play stream's state at launch
  int start = 0;                   // 0-based
  std::string callsign;
};

struct ReplayResult {
  std::string error;               // "" when the record replayed to its end
  std::optional<RunIdentity> run;  // once the header was read
  uint64_t frames = 0;
  std::optional<uint64_t> divergedAt;  // the frame whose checksum (or read) failed first
  double score = 0;                    // as the replay ended
  int level = 0;                       // 0-based
  uint64_t digest = 0;
  double claimedScore = 0;  // what the record's end says
  int claimedLevel = 0;
  uint64_t claimedDigest = 0;
  bool probed = false;  // the run holds test probe calls
  double seconds = 0;   // wall time of the replay
};

// A replay taken one frame at a time, so a page can show it as it goes: the
// record, the fresh game it is replayed in and where the reading stands.
struct ReplayStepper {
  Bytes bytes;
  ReplayLimits limits;
  std::unique_ptr<Game> game;  // too big for a small stack
  ByteReader calls;
  uint64_t runLeft = 0;  // frames still due of the open run of equal gaps
  int64_t runDelta = 0;
  double frameTime = 0;  // the time stamp of the last frame replayed
  bool over = false;
  bool ended = false;  // the record's end was reached (with or without an error)
  ReplayResult out;
  std::chrono::steady_clock::time_point began;

  ReplayStepper();
  ~ReplayStepper();
  ReplayStepper(const ReplayStepper&) = delete;
  ReplayStepper& operator=(const ReplayStepper&) = delete;
};

// Reads the record's header and builds the game at its launch; false (and
// out.error) when the record is refused.
bool openReplay(ReplayStepper& s, Bytes bytes, const ReplayLimits& limits = {});
// Runs the record's calls up to and including its next frame; false once the
// replay is over (out.error says why when it did not reach the record's end).
bool stepReplay(ReplayStepper& s);
// The outcome so far: score, level and digest where the replay stands.
ReplayResult replayResult(const ReplayStepper& s);

// Replays a record in a fresh game that no page sees, within the limits.
ReplayResult replayRun(const Bytes& bytes, const ReplayLimits& limits = {});

}  // namespace game

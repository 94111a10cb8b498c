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
//   - The state of the game at launch that play depends on is the header
//     (base/run_format.h): the seeds, the start level, the callsign, the
//     measured layout, the held keys and sticks, the last gamepad reading and
//     the last frame's time stamp. A launch starts the stable ids and the
//     count of sectors built afresh, so the page's past (how long the attract
//     mode ran) is no part of a mission.
//   - A record holds exactly one mission: a call after its end, or a second
//     launch, refuses it.
//   - Probe queries that change play (tests force a destruction or a portal
//     through them) are recorded as their own kind of call, so such a run
//     replays too, in a build linked with them (shell/probe_steering.cpp); a
//     record that holds one says so, and a build without them (the page
//     players get, the ranking server's replayer) refuses it.
//   - A replay runs play alone: nothing is drawn, heard or written, which is
//     why play must never depend on output.
//
// Calls and reads ("milli" numbers are the change of their thousandths from
// the previous one, or raw bits when off that grid):
//   calls: 1 frames (count, zigzag tick delta: count frames whose time stamps
//     each move on by delta thousandths), 2 frame (raw double time stamp),
//     3 event (mask of changed fields, then those of type, target, key,
//     value, x, y (milli), flags (zigzag)), 4 resize, 5 check (raw 8-byte
//     state digest after the frame, every interval frames), 6 probe (name,
//     arguments), 7 end (raw double score, level, raw digest)
//   reads: 1 clock (milli), 2 size (two milli from 0), 3 gamepad (count, raw
//     floats), 4 gamepad unchanged (count)
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_codec.h"
#include "base/run_format.h"
#include "game/replay_types.h"

namespace game {

struct Game;
struct PageEvent;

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

// The run record's live state and the reads from the page that steer play.
//
// A mission is a function of its seeds, the entry calls the page makes (frames
// with their time stamps, events, resizes) and the few values the core reads
// back from the page while it plays. Those reads go through the functions
// here: while a mission is recorded each answer is appended to the record's
// read stream; while one is replayed the answers come from that stream instead
// of the page, in the same order, so a replay needs no page at all. Reads that
// only shape drawing or sound call the host directly (see shell/run_record.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/byte_codec.h"
#include "base/run_format.h"

namespace game {

struct Game;

enum class TapeMode : uint8_t { Off, Recording, Replaying };

// Tags of the read stream.
enum class ReadTag : uint8_t { Clock = 1, Size = 2, Pad = 3, PadSame = 4 };

// A finished record, whole, with the score, level and state digest at its end.
struct FinishedRun {
  Bytes bytes;
  double score = 0;
  int level = 0;
  uint64_t digest = 0;
};

// The run record being written or replayed, and the last finished one.
struct RunTape {
  TapeMode mode = TapeMode::Off;
  RunHeader launch;  // while recording: the header, and the two parts appended to
  Bytes calls, reads;
  // Run-length and delta state of the writers (and of the reader when replaying).
  uint64_t pendingFrames = 0;  // frames of the open run, all with frameDelta
  int64_t frameDelta = 0, frameTicks = 0;
  uint64_t framesSeen = 0;      // frames of this mission so far
  uint64_t pendingPadSame = 0;  // gamepad reads equal to the last one, not yet written
  std::vector<float> lastPad;   // the last gamepad reading written (empty: none)
  int64_t clockTicks = 0;
  // Event delta coding: the fields of the last event written.
  std::string evType, evTarget, evKey, evValue;
  int64_t evX = 0, evY = 0;
  int evFlags = 0;
  // Replaying: the read stream and where it stands; a read that does not
  // match what the record holds marks it out of step.
  ByteReader replay;
  bool outOfStep = false;
  bool launched = false;       // replaying: the record's mission has been launched
  bool launchedAgain = false;  // a second mission was launched inside the replayed one
  // Where the mission ended (score and level as the end saw them, the state
  // digest there), set by the record's end in both modes.
  bool ended = false;
  double endScore = 0;
  int endLevel = 0;
  uint64_t endDigest = 0;
  FinishedRun last;
};

// The page clock (ms) where its value steers play: sequence starts, the quit
// dialog's open time, the pointer's last move.
double tapeClock(Game& g);
// The layout box of an element whose size steers play (the combat canvas, the
// touch sticks' travel).
void tapeElementSize(Game& g, const char* id, double* width, double* height);
// The gamepad as host::readGamepad reads it (values written, 0 for none).
int tapeGamepad(Game& g, float* values, std::size_t capacity);
// Closes the open run of unchanged gamepad reads, before the read stream is taken.
void flushReads(RunTape& t);

}  // namespace game

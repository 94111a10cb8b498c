// A run record being replayed: its limits, where the reading stands and what
// it has shown so far. The functions that step it are in shell/run_record.h.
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
  // The run itself: its seeds, start and every state it was checked in, so a
  // copy under another callsign (or with any field that play ignores edited)
  // has the same key.
  uint64_t runKey = 0;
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

}  // namespace game

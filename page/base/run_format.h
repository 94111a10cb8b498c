// The run record's bytes: the one reader and writer of its header and
// sections, shared by the page, the native tools, the replayer and the
// ranking server (which reads headers without replaying).
//
// Layout (integers are LEB128 varints unless raw; strings a varint length
// and UTF-8 bytes):
//   "VXRR", format version (1 byte)
//   header: its fields in the order runHeaderFields lists them
//   calls: length, then the calls (shell/run_record.cpp)
//   reads: length, then the reads (game/run_tape.cpp)
//
// Every header value is checked against what a page can produce when the
// record is read, so no header can make a replayed frame's work unbounded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_codec.h"

namespace game {

inline constexpr uint8_t RUN_RECORD_FORMAT = 2;

// Bounds of what a record may hold.
inline constexpr int RUN_LEVELS = 1000;           // sectors of the campaign
inline constexpr double RUN_MAX_PAGE_PX = 16384;  // CSS pixels: a canvas no browser window exceeds
inline constexpr double RUN_MAX_CLOCK_MS = 1e12;  // a page clock of some thirty years
inline constexpr uint64_t RUN_MAX_CHECK_EVERY = 3600;
inline constexpr std::size_t RUN_MAX_VERSION_BYTES = 32;
inline constexpr std::size_t RUN_MAX_CALLSIGN_BYTES = 16;
inline constexpr int RUN_HELD_KEY_BITS = 64;
inline constexpr std::size_t RUN_PAD_VALUES = 21;  // a standard pad's axes and buttons

// What of the game at launch a mission depends on, as the record keeps it.
struct RunHeader {
  std::string version;  // the game version the page reported
  uint64_t buildId = 0;
  uint64_t checkEvery = 60;  // frames between state checksums
  uint32_t campaignSeed = 0;
  std::array<uint32_t, 4> play{};  // the play stream's state at launch
  uint64_t start = 0;              // 0-based sector
  std::string callsign;
  double W = 0, H = 0;  // the combat canvas's size (CSS pixels)
  std::array<double, 2> stickHeight{};
  double last = 0;                             // the last frame's time stamp (ms)
  uint64_t keys = 0;                           // held keys, one bit each
  std::array<double, 2> sticks{};              // -1 .. 1
  std::array<std::optional<int>, 2> owners{};  // pointers holding the sticks
  std::vector<float> pad;                      // none, or RUN_PAD_VALUES values
  bool resizePending = false, scoreDialogOpen = false;
};

// A record split into its parts; the calls and reads point into its bytes.
struct RunRecordParts {
  RunHeader header;
  ByteReader calls, reads;
};

// The whole record from its parts.
Bytes writeRunRecord(const RunHeader& header, const Bytes& calls, const Bytes& reads);
// Splits a record; the reason it is refused, else nothing. Only the format and
// the ranges are judged here, not the build id.
std::optional<std::string> readRunRecord(const Bytes& bytes, RunRecordParts& parts);
// A size a page could measure: finite, 0 .. RUN_MAX_PAGE_PX.
bool plausiblePageSize(double v);
// A page clock reading: finite and within RUN_MAX_CLOCK_MS of zero.
bool plausibleClock(double v);

}  // namespace game

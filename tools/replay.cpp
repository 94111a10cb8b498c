// vorlixa-replay: the ranking server's judge of a run record.
//   vorlixa-replay [--max-frames N] [--max-seconds S] [--max-bytes N] < RECORD
//   vorlixa-replay --build-id
// Reads one record on stdin, replays it within the limits and prints one JSON
// line: the replay's score, level and digest, what the record claims, who flew
// it from which seeds, the run's key (16 hex digits: the same for a copy of
// the run under another callsign) and an error ("" when it replayed to its
// end). Exit 0
// whenever that line was printed; the server judges it. With --build-id it
// prints the core build id (16 hex digits) that it can replay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/headless.h"
#include "shell/run_record.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vorlixa-replay [--max-frames N] [--max-seconds S] [--max-bytes N] < RECORD\n"
               "       vorlixa-replay --build-id\n");
  return 2;
}

// Levels and the start as a score row has them: sectors counted from 1.
nlohmann::json verdict(const game::ReplayResult& r) {
  nlohmann::json out = {
      {"error", r.error},
      {"score", r.score},
      {"level", r.level + 1},
      {"claimedScore", r.claimedScore},
      {"claimedLevel", r.claimedLevel + 1},
      {"digest", game::digestText(r.digest)},
      {"claimedDigest", game::digestText(r.claimedDigest)},
  };
  if (r.run) {
    out["start"] = r.run->start + 1;
    out["callsign"] = r.run->callsign;
    out["version"] = r.run->version;
    out["build"] = game::digestText(r.run->buildId);
    out["campaignSeed"] = r.run->campaignSeed;
    out["play"] = r.run->play;
  }
  out["runKey"] = game::digestText(r.runKey);
  out["probed"] = r.probed;
  if (r.divergedAt) out["divergedAt"] = *r.divergedAt;
  out["frames"] = r.frames;
  out["seconds"] = r.seconds;
  return out;
}

bool positive(const char* text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v > 0)) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--build-id") == 0) {
    std::printf("%s\n", game::digestText(game::coreBuildId()).c_str());
    return 0;
  }
  game::ReplayLimits limits;
  for (int i = 1; i < argc; i += 2) {
    double v = 0;
    if (i + 1 >= argc || !positive(argv[i + 1], &v)) return usage();
    if (std::strcmp(argv[i], "--max-frames") == 0)
      limits.maxFrames = static_cast<uint64_t>(v);
    else if (std::strcmp(argv[i], "--max-seconds") == 0)
      limits.maxSeconds = v;
    else if (std::strcmp(argv[i], "--max-bytes") == 0)
      limits.maxBytes = static_cast<std::size_t>(v);
    else
      return usage();
  }
  game::Bytes bytes;
  uint8_t chunk[65536];
  std::size_t n = 0;
  // One byte past the limit is enough to refuse the record.
  while (bytes.size() <= limits.maxBytes && (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  const game::ReplayResult r = game::replayRun(bytes, limits);
  // A record's texts are any bytes: escaped as ASCII, invalid UTF-8 replaced,
  // so the line is valid JSON whatever the record holds.
  const std::string line = verdict(r).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::printf("%s\n", line.c_str());
  return 0;
}

// vorlixa-replay: the ranking server's judge of a run record.
//   vorlixa-replay [--max-frames N] [--max-seconds S] [--max-bytes N] < RECORD
//   vorlixa-replay --build-id
// Reads one record on stdin, replays it within the limits and prints one JSON
// line: the replay's score, level and digest, what the record claims, who flew
// it from which seeds, and an error ("" when it replayed to its end). Exit 0
// whenever that line was printed; the server judges it. With --build-id it
// prints the core build id (16 hex digits) that it can replay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/run_record.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vorlixa-replay [--max-frames N] [--max-seconds S] [--max-bytes N] < RECORD\n"
               "       vorlixa-replay --build-id\n");
  return 2;
}

// A JSON string; bytes outside printable ASCII are escaped, so the line is
// valid whatever a record's callsign holds.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      char code[7];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string hex64(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Levels and the start as a score row has them: sectors counted from 1.
std::string json(const game::ReplayResult& r) {
  std::string out = "{\"error\":" + quoted(r.error);
  out += ",\"score\":" + number(r.score) + ",\"level\":" + std::to_string(r.level + 1);
  out += ",\"claimedScore\":" + number(r.claimedScore) +
         ",\"claimedLevel\":" + std::to_string(r.claimedLevel + 1);
  out += ",\"digest\":\"" + hex64(r.digest) + "\",\"claimedDigest\":\"" + hex64(r.claimedDigest) +
         "\"";
  if (r.run) {
    out += ",\"start\":" + std::to_string(r.run->start + 1);
    out += ",\"callsign\":" + quoted(r.run->callsign);
    out += ",\"version\":" + quoted(r.run->version);
    out += ",\"build\":\"" + hex64(r.run->buildId) + "\"";
    out += ",\"campaignSeed\":" + std::to_string(r.run->campaignSeed) + ",\"play\":[";
    for (std::size_t i = 0; i < r.run->play.size(); ++i)
      out += (i ? "," : "") + std::to_string(r.run->play[i]);
    out += "]";
  }
  out += std::string(",\"probed\":") + (r.probed ? "true" : "false");
  if (r.divergedAt) out += ",\"divergedAt\":" + std::to_string(*r.divergedAt);
  out += ",\"frames\":" + std::to_string(r.frames) + ",\"seconds\":" + number(r.seconds) + "}";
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
    std::printf("%s\n", hex64(game::coreBuildId()).c_str());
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
  std::printf("%s\n", json(r).c_str());
  return 0;
}

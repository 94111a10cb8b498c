// A command-line window onto the core: the same answers the page's probe gives,
// computed natively, and the headless simulator.
//   corecli level-world <seed> <index>
//   corecli layout-digest <seed> <level> <centauri 0|1>
//   corecli frame-digest <seed> <level> <centauri 0|1>
//   corecli simulate <seed> <playSeed> <frames> [<sectors> [play|centauri]]
//   corecli math-table [all]
//   corecli replay <file> [<max frames> [<max seconds>]]
//   corecli record <playSeed> <seconds> <file> [<start level> [<callsign>]]
//   corecli endless-record <file>
//   corecli probed-record <file>
//   corecli two-mission-record <file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fake_host.h"
#include "game/game.h"
#include "render/frame.h"
#include "scripted_page.h"
#include "shell/bench.h"
#include "shell/headless.h"
#include "shell/layout_digest.h"
#include "shell/loop.h"
#include "shell/math_table.h"
#include "shell/probe.h"
#include "shell/probe_query.h"
#include "shell/run_record.h"
#include "shell/sector.h"
#include "simulate.h"

namespace {

uint32_t seedArg(const char* text) {
  return static_cast<uint32_t>(std::strtoll(text, nullptr, 0) & 0xFFFFFFFFll);
}

// A sector index 0..999 written as a plain decimal number; -1 for anything else.
int levelArg(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v >= game::TOTAL_LEVELS) return -1;
  return static_cast<int>(v);
}

int badLevel(const char* text) {
  std::fprintf(stderr, "corecli: %s is not a sector index 0..%d\n", text, game::TOTAL_LEVELS - 1);
  return 2;
}

int usage() {
  std::fprintf(stderr,
               "usage: corecli level-world <seed> <index>\n"
               "       corecli layout-digest <seed> <level> <centauri 0|1>\n"
               "       corecli frame-digest <seed> <level> <centauri 0|1>\n"
               "       corecli simulate <seed> <playSeed> <frames> [<sectors> [play|centauri]]\n"
               "       corecli math-table [all]\n"
               "       corecli replay <file> [<max frames> [<max seconds>]]\n"
               "       corecli record <playSeed> <seconds> <file> [<start level> [<callsign>]]\n"
               "       corecli endless-record <file>\n"
               "       corecli probed-record <file>\n"
               "       corecli two-mission-record <file>\n"
               "       corecli heaviest <seed> <count>\n");
  return 2;
}

// Replays a run record (the bytes as the page kept them) and prints its
// score, level and final digest, the replay's speed and, when it failed, the
// first diverging frame or the error. Exit 0 only for a run that replayed to
// its end with every checksum equal.
int replay(const char* path, game::ReplayLimits limits) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "corecli: cannot read %s\n", path);
    return 2;
  }
  game::Bytes bytes;
  uint8_t chunk[65536];
  std::size_t n = 0;
  // One byte past the limit is enough to refuse the record.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= limits.maxBytes)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  const game::ReplayResult r = game::replayRun(bytes, limits);
  std::printf("score %.0f  level %d (sector %d)\n", r.score, r.level, r.level + 1);
  std::printf("digest %s\n", game::digestText(r.digest).c_str());
  const double rate = r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0;
  std::printf("frames %llu in %.3f s  %.0f frames/s (%.1f min of play per s at 60 Hz)\n",
              static_cast<unsigned long long>(r.frames), r.seconds, rate, rate / 3600);
  if (r.probed) std::printf("holds test probe calls\n");
  if (r.divergedAt)
    std::printf("diverged at frame %llu\n", static_cast<unsigned long long>(*r.divergedAt));
  if (!r.error.empty()) {
    std::printf("error: %s\n", r.error.c_str());
    return 1;
  }
  if (r.score != r.claimedScore || r.level != r.claimedLevel) {
    std::printf("error: the record claims score %.0f level %d\n", r.claimedScore, r.claimedLevel);
    return 1;
  }
  return 0;
}

bool writeFile(const char* path, const game::Bytes& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) return false;
  if (!written) std::fprintf(stderr, "corecli: cannot write %s\n", path);
  return written;
}

// Writes the page's finished run record and prints what it holds.
int writeRecord(const game::ScriptedPage& page, const char* path, int start,
                const std::string& callsign) {
  const game::FinishedRun& run = page.g->page.tape.last;
  if (run.bytes.empty()) {
    std::fprintf(stderr, "corecli: the mission did not start (callsign %s)\n", callsign.c_str());
    return 1;
  }
  std::printf("score %.0f  level %d (sector %d)  start sector %d\n", run.score, run.level,
              run.level + 1, start + 1);
  std::printf("digest %s\n", game::digestText(run.digest).c_str());
  std::printf("frames %llu  bytes %zu\n", static_cast<unsigned long long>(page.count),
              run.bytes.size());
  return writeFile(path, run.bytes) ? 0 : 1;
}

// A mission flown through the page's entry points by the attract mode's
// pilot pressing keys (from the landing to the quit after `seconds` of play,
// or to the tank's loss), written as the page would send its record.
int record(uint64_t playSeed, double seconds, const char* path, int start,
           const std::string& callsign) {
  game::ScriptedPage page;
  page.open(playSeed, callsign);
  game::flyScriptedMission(page, start, seconds);
  return writeRecord(page, path, start, callsign);
}

// A mission from the first sector as the test page plays one through its
// probe: the landing passed at once, the first enemy to arrive destroyed (so
// it scores), then the tank. Its record holds those probe calls, which only a
// replayer linked with them makes.
int probedRecord(const char* path) {
  const std::string callsign = "PROBER";
  game::ScriptedPage page;
  page.open(1, callsign);
  game::Game& g = *page.g;
  if (!game::launchMission(g, 0)) return 1;
  game::probeQuery(g, "passSequences", "[]");
  for (int i = 0; i < 60 * 60 && g.sector.foes.empty(); ++i) page.frames(1);
  if (game::probeQuery(g, "creditKill", "[]") == "null" ||
      game::probeQuery(g, "destroyPlayer", "[]") == "null") {
    std::fprintf(stderr, "corecli: this build has no probe calls that change play\n");
    return 1;
  }
  for (int i = 0; i < 60 * 60 && !g.page.tape.ended; ++i) page.frames(1);
  return writeRecord(page, path, 0, callsign);
}

// A record whose header is genuine and whose frames never end: what a replay's
// limits are there for.
int endlessRecord(const char* path) {
  game::ScriptedPage page;
  page.open(1, "PILOT");
  if (!game::launchMission(*page.g, 0)) return 1;
  return writeFile(path, game::endlessRecord(page.g->page.tape.launch)) ? 0 : 1;
}

// Two missions of one page spliced into one record under the first's header:
// a forgery the replay must refuse.
int twoMissionRecord(const char* path) {
  game::ScriptedPage page;
  page.open(1, "PILOT");
  const game::Bytes bytes = game::twoMissionRecord(page, 0, 5);
  if (bytes.empty()) {
    std::fprintf(stderr, "corecli: the two missions were not both flown\n");
    return 1;
  }
  return writeFile(path, bytes) ? 0 : 1;
}

// Plays until either limit (0: none) and prints what it did and the final
// state's digest; fails on any broken invariant.
int simulate(uint32_t seed, uint64_t playSeed, sim::Limits limits) {
  auto g = std::make_unique<game::Game>();
  const sim::Report r = sim::run(*g, seed, playSeed, limits);
  std::printf("steps %llu  sectors %d  score gained %.0f  %.0f steps/s\n",
              static_cast<unsigned long long>(r.steps), r.sectors, r.scoreGained,
              r.seconds > 0 ? r.steps / r.seconds : 0.0);
  std::printf("hazards: %d meteors  %d ufos  %d landers  %d raiders  %d unstable beacons\n",
              r.meteors, r.ufos, r.landers, r.raiders, r.unstableBeacons);
  std::printf(
      "special: %d portals  %d carriers  %d starfighters  centauri reached %d, completed %d\n",
      r.portals, r.carriers, r.starfighters, r.centauriReached, r.centauriCompleted);
  for (const auto& v : r.violations) std::printf("violation: %s\n", v.c_str());
  std::printf("digest %s\n", r.digest.c_str());
  return r.violations.empty() ? 0 : 1;
}

// A hash of one frame's combat draw list for a built sector at 1280 x 720, so a
// change of structure can show that it draws exactly what it drew before.
std::string frameDigest(uint32_t seed, int level, bool centauri) {
  fakehost::reset();
  game::Game g;
  g.page.campaignSeed = seed;
  g.run.level = level;
  g.run.premium = centauri;
  g.page.W = 1280;
  g.page.H = 720;
  game::makeWorld(g);
  g.frame.combat.clear();
  game::renderCombat(g);
  uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  };
  mix(g.frame.combat.words().data(), g.frame.combat.words().size() * sizeof(float));
  mix(g.frame.combat.strings().data(), g.frame.combat.strings().size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(hex) + " " + std::to_string(g.frame.combat.words().size()) + " words";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "level-world" && argc == 4) {
    const int index = levelArg(argv[3]);
    if (index < 0) return badLevel(argv[3]);
    std::puts(game::worldJson(game::levelWorld(seedArg(argv[2]), index)).c_str());
    return 0;
  }
  if ((command == "layout-digest" || command == "frame-digest") && argc == 5) {
    const int level = levelArg(argv[3]);
    if (level < 0) return badLevel(argv[3]);
    const bool centauri = std::atoi(argv[4]) != 0;
    const uint32_t seed = seedArg(argv[2]);
    std::puts((command == "layout-digest" ? game::layoutDigestFor(seed, level, centauri)
                                          : frameDigest(seed, level, centauri))
                  .c_str());
    return 0;
  }
  if (command == "math-table" && (argc == 2 || (argc == 3 && std::strcmp(argv[2], "all") == 0))) {
    std::puts(game::mathTable(argc == 3).c_str());
    return 0;
  }
  if (command == "heaviest" && argc == 4) {
    std::puts(game::heaviestSectors(seedArg(argv[2]), std::atoi(argv[3])).c_str());
    return 0;
  }
  if (command == "simulate" && (argc == 5 || argc == 6 ||
                                (argc == 7 && (std::strcmp(argv[6], "play") == 0 ||
                                               std::strcmp(argv[6], "centauri") == 0)))) {
    sim::Limits limits;
    limits.frames = std::strtoull(argv[4], nullptr, 10);
    if (argc >= 6) limits.sectors = std::atoi(argv[5]);
    limits.play = argc == 7;
    limits.centauri = argc == 7 && std::strcmp(argv[6], "centauri") == 0;
    return simulate(seedArg(argv[2]), std::strtoull(argv[3], nullptr, 10), limits);
  }
  if (command == "replay" && argc >= 3 && argc <= 5) {
    game::ReplayLimits limits;
    if (argc >= 4) limits.maxFrames = std::strtoull(argv[3], nullptr, 10);
    if (argc >= 5) limits.maxSeconds = std::strtod(argv[4], nullptr);
    return replay(argv[2], limits);
  }
  if (command == "record" && argc >= 5 && argc <= 7) {
    const int start = argc >= 6 ? levelArg(argv[5]) : 0;
    if (start < 0) return badLevel(argv[5]);
    return record(std::strtoull(argv[2], nullptr, 0), std::strtod(argv[3], nullptr), argv[4], start,
                  argc == 7 ? argv[6] : "PILOT");
  }
  if (command == "endless-record" && argc == 3) return endlessRecord(argv[2]);
  if (command == "probed-record" && argc == 3) return probedRecord(argv[2]);
  if (command == "two-mission-record" && argc == 3) return twoMissionRecord(argv[2]);
  return usage();
}

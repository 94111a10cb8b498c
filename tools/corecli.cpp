// A command-line window onto the core: the same answers the page's probe gives,
// computed natively, and the headless simulator.
//   corecli level-world <seed> <index>
//   corecli layout-digest <seed> <level> <centauri 0|1>
//   corecli simulate <seed> <frames>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_host.h"
#include "shell/game.h"
#include "shell/probe.h"
#include "simulate.h"
#include "world/terrain.h"

namespace {

uint32_t seedArg(const char* text) {
  return static_cast<uint32_t>(std::strtoll(text, nullptr, 0) & 0xFFFFFFFFll);
}

int usage() {
  std::fprintf(stderr,
               "usage: corecli level-world <seed> <index>\n"
               "       corecli layout-digest <seed> <level> <centauri 0|1>\n"
               "       corecli simulate <seed> <frames>\n");
  return 2;
}

int simulate(uint32_t seed, uint64_t frames) {
  game::Game g;
  const sim::Report r = sim::run(g, seed, seed, frames);
  std::printf("steps %llu  sectors %d  %.0f steps/s\n", static_cast<unsigned long long>(r.steps),
              r.sectors, r.seconds > 0 ? r.steps / r.seconds : 0.0);
  for (const auto& v : r.violations) std::printf("violation: %s\n", v.c_str());
  return r.violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "level-world" && argc == 4) {
    std::puts(game::worldJson(game::levelWorld(seedArg(argv[2]), std::atoi(argv[3]))).c_str());
    return 0;
  }
  if (command == "layout-digest" && argc == 5) {
    std::puts(game::layoutDigestFor(seedArg(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0)
                  .c_str());
    return 0;
  }
  if (command == "simulate" && argc == 4) {
    return simulate(seedArg(argv[2]), std::strtoull(argv[3], nullptr, 10));
  }
  return usage();
}

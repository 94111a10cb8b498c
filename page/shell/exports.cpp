// The entry points the page's host calls. This is the only file that knows it
// runs inside the browser; it owns the page's one game record.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/host.h"
#include "game/game.h"
#include "shell/bench.h"
#include "shell/campaign.h"
#include "shell/events.h"
#include "shell/layout_digest.h"
#include "shell/loop.h"
#include "shell/probe.h"

namespace {
game::Game& page() {
  static game::Game* g = new game::Game();  // lives as long as the page
  return *g;
}

std::string& reply() {
  static std::string* text = new std::string();
  return *text;
}

const char* answer(std::string text) {
  reply() = std::move(text);
  return reply().c_str();
}

uint64_t cryptoSeed() {
  uint8_t bytes[8] = {};
  host::cryptoRandom(bytes, sizeof bytes);
  uint64_t seed = 0;
  for (uint8_t b : bytes) seed = (seed << 8) | b;
  return seed;
}

uint32_t seedFrom(double n) {
  return static_cast<uint32_t>(static_cast<int64_t>(n) & 0xFFFFFFFFll);
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void game_start() {
  game::startUp(page(), cryptoSeed());
}

EMSCRIPTEN_KEEPALIVE void game_frame(double t) {
  game::frame(page(), t);
}

EMSCRIPTEN_KEEPALIVE void game_resize() {
  game::resize(page());
}

EMSCRIPTEN_KEEPALIVE int game_event(const char* type, const char* target, const char* key, double x,
                                    double y, int flags) {
  return game::handleEvent(page(), game::PageEvent{type, target, key, x, y, flags}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* probe_state() {
  return answer(game::probeState(page()));
}

EMSCRIPTEN_KEEPALIVE void probe_set_seed(double n) {
  page().campaignSeed = seedFrom(n);
  game::refreshChoice(page());
}

EMSCRIPTEN_KEEPALIVE const char* probe_layout_digest(double seed, int level, int centauri) {
  return answer(game::layoutDigestFor(seedFrom(seed), level, centauri != 0));
}

EMSCRIPTEN_KEEPALIVE const char* probe_level_world(double seed, int index) {
  return answer(game::worldJson(game::levelWorld(seedFrom(seed), index)));
}

EMSCRIPTEN_KEEPALIVE const char* probe_bench_sector(double seed, int level, int iterations) {
  return answer(game::benchSector(seedFrom(seed), level, iterations));
}
}

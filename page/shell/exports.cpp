// The entry points the page's host calls. This is the only file that knows it
// runs inside the browser; it owns the page's one game record.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "base/host.h"
#include "game/game.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/probe_query.h"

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
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void game_start() {
  game::startUp(page(), cryptoSeed());
}

EMSCRIPTEN_KEEPALIVE void game_frame(double t) {
  game::frame(page(), t);
}

// How long the last frame's simulation step took, so measured runs can tell it
// from building the draw lists and replaying them.
EMSCRIPTEN_KEEPALIVE double game_step_ms() {
  return page().page.stepMs;
}

EMSCRIPTEN_KEEPALIVE void game_resize() {
  game::pageResized(page());
}

EMSCRIPTEN_KEEPALIVE int game_event(const char* type, const char* target, const char* key, double x,
                                    double y, int flags, const char* value) {
  return game::handleEvent(page(), game::PageEvent{type, target, key, x, y, flags, value}) ? 1 : 0;
}

// The probe: one query by name with its arguments as a JSON array; the answer is
// JSON text ("null" when refused) that lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* probe_query(const char* name, const char* argsJson) {
  return answer(game::probeQuery(page(), name, argsJson));
}
}

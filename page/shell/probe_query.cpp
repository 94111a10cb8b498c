#include "shell/probe_query.h"

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/game.h"
#include "ranking/settings.h"
#include "render/detail.h"
#include "shell/bench.h"
#include "shell/detail_control.h"
#include "shell/headless.h"
#include "shell/layout_digest.h"
#include "shell/math_table.h"
#include "shell/probe.h"
#include "shell/probe_calls.h"
#include "shell/run_record.h"
#include "shell/watch.h"
#include "world/worlds.h"

namespace game {

using nlohmann::json;

namespace {
constexpr double MAX_EXACT_INTEGER = 9007199254740992.0;  // 2^53, a page number's limit
}  // namespace

// Integers convert modulo 2^32, which unsigned conversion defines; other
// numbers go through fmod first, since converting a double outside the
// target's range is undefined.
std::optional<uint32_t> seedOf(const json& v) {
  if (v.is_number_unsigned()) return static_cast<uint32_t>(v.get<uint64_t>());
  if (v.is_number_integer()) return static_cast<uint32_t>(v.get<int64_t>());
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  constexpr double TWO_TO_32 = 4294967296.0;
  double m = std::fmod(std::trunc(d), TWO_TO_32);  // exact, in (-2^32, 2^32)
  if (m < 0) m += TWO_TO_32;
  return static_cast<uint32_t>(m);
}

// Fractions, strings and anything outside the range are refused.
std::optional<int> wholeIn(const json& v, int lo, int hi) {
  const auto inRange = [&](auto n) -> std::optional<int> {
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
  };
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(hi) ? std::nullopt : inRange(static_cast<int64_t>(u));
  }
  if (v.is_number_integer()) return inRange(v.get<int64_t>());
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (d != std::trunc(d)) return std::nullopt;  // also refuses NaN; infinities fail the range
  return inRange(d);
}

std::optional<int> levelOf(const json& v) {
  return wholeIn(v, 0, TOTAL_LEVELS - 1);
}

std::optional<uint64_t> playSeedOf(const json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(MAX_EXACT_INTEGER) ? std::nullopt : std::optional(u);
  }
  if (v.is_number_integer()) return std::nullopt;  // negative
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (d != std::trunc(d) || d < 0 || d > MAX_EXACT_INTEGER) return std::nullopt;
  return static_cast<uint64_t>(d);
}

std::optional<bool> flagOf(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

namespace {

using Answer = std::optional<std::string>;  // a query's JSON text, or none when refused

constexpr int MAX_BENCH_ITERATIONS = 1000;
constexpr int MAX_HEAVIEST = 20;
constexpr int MAX_SIMULATED_FRAMES = 60 * 60 * 10;  // ten minutes of play

// The queries every build has: reads of the page's game, scratch games of
// their own, and the detail setting the menu offers players too.
const ProbeCall QUERIES[] = {
    {"state", 0, 0, false, [](Game& g, const json&) -> Answer { return probeState(g); }},
    // The names of the calls that change play this build has (none in the
    // page players get): the host makes its probe's functions for them.
    {"steeringCalls", 0, 0, false,
     [](Game&, const json&) -> Answer {
       json names = json::array();
       for (const ProbeCall& c : steeringCalls()) names.push_back(c.name);
       return names.dump();
     }},
    // Plays a scratch attract-mode game at fixed steps, leaving the page's own
    // game as it was; answers with the digest of its final state.
    {"simulate", 3, 3, false,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto playSeed = playSeedOf(args[1]);
       const auto frames = wholeIn(args[2], 0, MAX_SIMULATED_FRAMES);
       if (!seed || !playSeed || !frames) return std::nullopt;
       return json(simulateDigest(*seed, *playSeed, static_cast<uint64_t>(*frames))).dump();
     }},
    {"layoutDigest", 3, 3, false,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto centauri = flagOf(args[2]);
       if (!seed || !level || !centauri) return std::nullopt;
       return json(layoutDigestFor(*seed, *level, *centauri)).dump();
     }},
    {"levelWorld", 2, 2, false,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto index = levelOf(args[1]);
       if (!seed || !index) return std::nullopt;
       return worldJson(levelWorld(*seed, *index));
     }},
    {"benchSector", 3, 3, false,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto iterations = wholeIn(args[2], 1, MAX_BENCH_ITERATIONS);
       if (!seed || !level || !iterations) return std::nullopt;
       return benchSector(*seed, *level, *iterations);
     }},
    {"heaviestSectors", 2, 2, false,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto count = wholeIn(args[1], 1, MAX_HEAVIEST);
       if (!seed || !count) return std::nullopt;
       return heaviestSectors(*seed, *count);
     }},
    {"mathTable", 0, 1, false,
     [](Game&, const json& args) -> Answer {
       const auto all = args.empty() ? std::optional<bool>(false) : flagOf(args[0]);
       if (!all) return std::nullopt;
       return mathTable(*all);
     }},
    // The detail in force: its level (1 the full look, 2 hairlines, 3 fewer
    // backing pixels too), the player's setting and what the adaptation saw.
    {"detail", 0, 0, false,
     [](Game& g, const json&) -> Answer {
       const Detail& d = g.page.detail;
       return json({{"level", static_cast<int>(d.level)},
                    {"setting", settingsJson(d.setting)["detail"]},
                    {"pinned", d.setting != DetailSetting::Auto},
                    {"rate", d.lastRate},
                    {"changes", d.changes},
                    {"strokeCap", detailStrokeCap(d.level)},
                    {"scale", g.page.scale},
                    {"density", g.page.density}})
           .dump();
     }},
    // Chooses the detail setting as the menu's toggle would ("auto", "full",
    // "hairline", "lowres"), for measured runs at each level.
    {"setDetail", 1, 1, false,
     [](Game& g, const json& args) -> Answer {
       const json record = {{"detail", args[0]}};
       const DetailSetting s = detailSettingFromJson(record);
       if (settingsJson(s) != record) return std::nullopt;
       chooseDetail(g, s);
       return json(true).dump();
     }},
    // The last finished run record as base64, with the score, 0-based level
    // and state digest its end saw; null before the first mission has ended.
    {"lastRun", 0, 0, false,
     [](Game& g, const json&) -> Answer {
       const RunTape& t = g.page.tape;
       if (t.last.bytes.empty()) return std::nullopt;
       return json({{"record", base64Encode(t.last.bytes)},
                    {"bytes", t.last.bytes.size()},
                    {"score", t.last.score},
                    {"level", t.last.level},
                    {"digest", digestText(t.last.digest)}})
           .dump();
     }},
    // The run being watched: where its replay stands and how it ended; null
    // while none is watched.
    {"watch", 0, 0, false,
     [](Game& g, const json&) -> Answer {
       if (!watching(g)) return std::nullopt;
       const Watch& w = g.page.watch;
       const ReplayResult r = replayResult(*w.replay);
       return json({{"over", w.replay->over},
                    {"error", r.error},
                    {"frames", r.frames},
                    {"score", r.score},
                    {"level", r.level},
                    {"digest", digestText(r.digest)},
                    {"paused", w.paused},
                    {"speed", w.speed},
                    {"who", w.who}})
           .dump();
     }},
    // The core's memory for soak runs: the linear memory's size (it only ever
    // grows) and the bytes the allocator has handed out and not taken back.
    {"memory", 0, 0, false,
     [](Game&, const json&) -> Answer {
#ifdef __EMSCRIPTEN__
       const double linear = static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0;
       const double allocated = static_cast<double>(mallinfo().uordblks);
#else
       const double linear = 0;  // a native process has no single linear memory
       const double allocated = static_cast<double>(mallinfo2().uordblks);
#endif
       return json({{"linearBytes", linear}, {"allocatedBytes", allocated}}).dump();
     }},
};

const ProbeCall* findCall(const std::string& name) {
  for (const ProbeCall& q : QUERIES)
    if (name == q.name) return &q;
  for (const ProbeCall& q : steeringCalls())
    if (name == q.name) return &q;
  return nullptr;
}

}  // namespace

std::string probeQuery(Game& g, const std::string& name, const std::string& argsJson) {
  const ProbeCall* q = findCall(name);
  if (!q) return "null";
  const json args = json::parse(argsJson, nullptr, false);
  if (args.is_discarded() || !args.is_array()) return "null";
  if (args.size() < q->minArgs || args.size() > q->maxArgs) return "null";
  // A query that changes play is part of a recorded run, so a replay makes it too.
  if (q->recorded) recordProbe(g, name, argsJson);
  const auto answer = q->answer(g, args);
  return answer ? *answer : "null";
}

}  // namespace game

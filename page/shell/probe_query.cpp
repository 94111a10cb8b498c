#include "shell/probe_query.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/game.h"
#include "shell/bench.h"
#include "shell/campaign.h"
#include "shell/layout_digest.h"
#include "shell/loop.h"
#include "shell/math_table.h"
#include "shell/probe.h"
#include "world/worlds.h"

namespace game {

namespace {

using nlohmann::json;

constexpr int MAX_BENCH_ITERATIONS = 1000;

// Seeds as the menu would show them (8 hex digits). Integers convert modulo 2^32,
// which unsigned conversion defines; other numbers go through fmod first, since
// converting a double outside the target's range is undefined.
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

// A whole number in lo..hi; fractions, strings and anything outside are refused.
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

std::optional<bool> flagOf(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

struct Query {
  const char* name;
  std::size_t minArgs, maxArgs;
  // The answer, or nothing when an argument is refused.
  std::optional<std::string> (*answer)(Game& g, const json& args);
};

const Query QUERIES[] = {
    {"state", 0, 0,
     [](Game& g, const json&) -> std::optional<std::string> { return probeState(g); }},
    {"setSeed", 1, 1,
     [](Game& g, const json& args) -> std::optional<std::string> {
       const auto seed = seedOf(args[0]);
       if (!seed) return std::nullopt;
       g.page.campaignSeed = *seed;
       refreshChoice(g);
       return json(*seed).dump();
     }},
    // Starts a mission at this sector index as the launch would for a player
    // whose callsign is already known; answers with the state after it.
    {"launch", 1, 1,
     [](Game& g, const json& args) -> std::optional<std::string> {
       const auto level = levelOf(args[0]);
       if (!level) return std::nullopt;
       launchMission(g, *level);
       return probeState(g);
     }},
    {"layoutDigest", 3, 3,
     [](Game&, const json& args) -> std::optional<std::string> {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto centauri = flagOf(args[2]);
       if (!seed || !level || !centauri) return std::nullopt;
       return json(layoutDigestFor(*seed, *level, *centauri)).dump();
     }},
    {"levelWorld", 2, 2,
     [](Game&, const json& args) -> std::optional<std::string> {
       const auto seed = seedOf(args[0]);
       const auto index = levelOf(args[1]);
       if (!seed || !index) return std::nullopt;
       return worldJson(levelWorld(*seed, *index));
     }},
    {"benchSector", 3, 3,
     [](Game&, const json& args) -> std::optional<std::string> {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto iterations = wholeIn(args[2], 1, MAX_BENCH_ITERATIONS);
       if (!seed || !level || !iterations) return std::nullopt;
       return benchSector(*seed, *level, *iterations);
     }},
    {"mathTable", 0, 1,
     [](Game&, const json& args) -> std::optional<std::string> {
       const auto all = args.empty() ? std::optional<bool>(false) : flagOf(args[0]);
       if (!all) return std::nullopt;
       return mathTable(*all);
     }},
};

}  // namespace

std::string probeQuery(Game& g, const std::string& name, const std::string& argsJson) {
  for (const Query& q : QUERIES) {
    if (name != q.name) continue;
    const json args = json::parse(argsJson, nullptr, false);
    if (args.is_discarded() || !args.is_array()) break;
    if (args.size() < q.minArgs || args.size() > q.maxArgs) break;
    const auto answer = q.answer(g, args);
    if (answer) return *answer;
    break;
  }
  return "null";
}

}  // namespace game

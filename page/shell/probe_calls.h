// What the probe's query tables share: the shape of a row, the readers of its
// arguments, and the table of calls that change play. That table lives in a
// file of its own (probe_steering.cpp) that only test builds link; the page
// players get links probe_steering_off.cpp, an empty table, so it has no
// call that changes its game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>

namespace game {

struct Game;

// One probe query: its name, how many arguments it takes, whether a run
// record holds it (a call that changes the mission while it is recorded) and
// its answer: JSON text, or nothing when an argument is refused.
struct ProbeCall {
  const char* name;
  std::size_t minArgs, maxArgs;
  bool recorded;
  std::optional<std::string> (*answer)(Game& g, const nlohmann::json& args);
};

// The probe's calls that change the page's game or its mission; empty in the
// page players get.
std::span<const ProbeCall> steeringCalls();

// Argument readers; each refuses (nothing) what the query may not take.
// A seed as the menu shows it: any finite number, truncated toward zero, then
// taken modulo 2^32.
std::optional<uint32_t> seedOf(const nlohmann::json& v);
// A whole number in lo..hi.
std::optional<int> wholeIn(const nlohmann::json& v, int lo, int hi);
// A sector index, 0..TOTAL_LEVELS - 1.
std::optional<int> levelOf(const nlohmann::json& v);
// The play-time seed: a whole number the page can hold exactly, 0 .. 2^53.
std::optional<uint64_t> playSeedOf(const nlohmann::json& v);
std::optional<bool> flagOf(const nlohmann::json& v);

}  // namespace game

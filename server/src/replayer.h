// The replayers: separate processes of the game's core (tools/replay.cpp,
// vorlixa-replay) that replay a run record and say what it scored. One per
// core build the server can judge; each is asked for its build id at start.
// A replay runs in its own process under resource limits, so a record that
// crashes the core or runs forever costs a refusal, never the server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rank {

struct Replayer {
  std::string path;
  std::string buildId;  // 16 hex digits, as the record's header holds it
};

struct ReplayBounds {
  double seconds = 30;                    // the replay's own time limit (wall and CPU)
  uint64_t maxFrames = 60 * 60 * 60 * 3;  // three hours of play at 60 frames a second
  std::size_t maxBytes = 1 << 20;         // the record
  std::size_t memoryBytes = 256u << 20;   // address space; 0: no limit (sanitized builds)
  // Past the replay's own limit the process is killed after this much more.
  std::chrono::milliseconds grace{2000};
};

// Asks each program for its build id; throws with the reason when one does not answer.
std::vector<Replayer> findReplayers(const std::vector<std::string>& paths);

// What a replay process said: its JSON line, or why there is none (it
// crashed, was killed at a limit, printed nothing sensible).
struct ReplayReport {
  std::string failure;  // "" when `line` holds the replayer's answer
  nlohmann::json line;
};

// `cancel`, when it turns true, kills the replay (the server is stopping).
ReplayReport runReplayer(const Replayer& replayer, const std::string& record,
                         const ReplayBounds& bounds, const std::atomic<bool>* cancel = nullptr);

}  // namespace rank

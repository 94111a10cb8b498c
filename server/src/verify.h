// Verifying a score by replaying its run record: the cheap checks of a
// record before it is replayed, the verdict on a replay, and the pool of
// threads that replays records and stores what they prove.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replayer.h"
#include "store.h"

namespace rank {

inline constexpr std::size_t MAX_RUN_BYTES = 1 << 20;  // about 45 minutes of play

// Standard base64 with its padding (the core's codec); nothing for anything else.
std::optional<std::string> decodeBase64(const std::string& text);

// What a record's header says, read without replaying it.
struct RecordHeader {
  std::string buildId;  // 16 hex digits
  int64_t start = 0;    // the first sector, counted from 1 as a row counts it
  std::string callsign;
};
// The header of a run record as the core reads it, or the reason it is none
// ("record format 1 is not supported", "malformed header: ...").
std::optional<RecordHeader> readRecordHeader(const std::string& record, std::string& why);

// Why the row is not what its record replays to; "" when it is.
std::string judge(const ScoreEntry& row, const ReplayReport& report);
// The key of a replayed run: the replayer's build id and the run key it gave
// (its seeds, start and every state it was checked in), hashed.
std::string runKeyOf(const std::string& buildId, const nlohmann::json& line);

// Replays the record and judges the row by it: "" when the run is the row's,
// which is then marked verified with its run key; else the reason it is not.
std::string replayAndJudge(const Replayer& replayer, const ReplayBounds& bounds, ScoreEntry& row,
                           const std::string& record, const std::atomic<bool>* cancel = nullptr);
inline constexpr char SAME_RUN[] = "this run is on the board already";

// How a verification ended.
struct Outcome {
  enum class Kind { Verified, Refused, StorageFailed } kind = Kind::Refused;
  std::string reason;  // why it was refused
};

// Replays the record, judges the row by it and, when the run is the row's,
// stores the row as verified with its record. One rule for every verifier.
Outcome verifyAndStore(Store& store, const Replayer& replayer, const ReplayBounds& bounds,
                       ScoreEntry row, const std::string& record, const std::string& base64,
                       const std::atomic<bool>* cancel = nullptr);

struct VerifyJob {
  ScoreEntry row;
  std::string record, base64;  // the record's bytes, and as they came
  const Replayer* replayer = nullptr;
  std::function<void(const Outcome&)> done;  // called once, on a pool thread
};

// Where scores with records go to be verified: a pool of this server's
// threads (SQLite), or a jobs table that every verifier of a PostgreSQL
// database takes from.
class Verifier {
 public:
  virtual ~Verifier() = default;
  // False, and nothing queued, when too many jobs wait already.
  virtual bool submit(VerifyJob job) = 0;
};

// A few threads that verify jobs one at a time each, in their order.
class VerifyPool final : public Verifier {
 public:
  VerifyPool(Store& store, ReplayBounds bounds, unsigned workers, std::size_t maxWaiting);
  ~VerifyPool();  // jobs not begun are dropped, replays running are killed
  VerifyPool(const VerifyPool&) = delete;
  VerifyPool& operator=(const VerifyPool&) = delete;
  bool submit(VerifyJob job) override;  // false when `maxWaiting` jobs wait already

 private:
  void work();
  Store& store_;
  ReplayBounds bounds_;
  std::size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<VerifyJob> jobs_;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace rank

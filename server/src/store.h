// Where the ranking server keeps what it is sent: the small interface both
// back ends (SQLite, PostgreSQL) answer to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rank {

// One finished mission as submitted, with what the server adds to it.
struct ScoreEntry {
  std::string id;  // 32 lower-case hex digits, the client's own
  std::string name;
  int64_t score = 0, start = 0, level = 0;
  std::string country;  // two capitals, "ZZ" for unknown
  int64_t dateMs = 0;   // when the server stored it
  // Replayed from its run record to this very score and level.
  bool verified = false;
  // A verified row's run: a hash of its seeds and final state, the same for
  // the same run however it is sent. Empty for an unverified row.
  std::string runKey;
  bool runKept = false;  // top(): its record is kept (action=run answers it)
};

// What storing a score did.
enum class Added { New, SameId, SameRun };

// One PLAY GLOBAL registration. The address is kept only for the retention
// period: rows older than that are purged whenever a new one is written.
struct Registration {
  std::string name, version, address, country;
  int64_t dateMs = 0;
};

// Rows whose run records are kept: the board.
inline constexpr int KEPT_RUNS = 100;

class Store {
 public:
  virtual ~Store() = default;
  // Stores the entry unless one with its id, or (verified) with its run, is
  // there already. A verified entry's record (base64) is kept while the row is
  // among the board's top `keptRuns`; records of rows that fall out are
  // dropped in the same transaction. Throws on a storage failure.
  virtual Added addScore(const ScoreEntry& entry, const std::string& record = {}) = 0;
  // The row stored under this id, if any.
  virtual std::optional<ScoreEntry> findScore(const std::string& id) = 0;
  // A kept run record (base64) by its key.
  virtual std::optional<std::string> runRecord(const std::string& key) = 0;
  // Stores the registration and purges those dated before purgeBeforeMs.
  virtual void addRegistration(const Registration& r, int64_t purgeBeforeMs) = 0;
  // The best `limit` entries: score, then level, then the earlier date.
  virtual std::vector<ScoreEntry> top(int limit) = 0;
  // Rows held, for tests and operators: scores and registrations.
  virtual int64_t scoreCount() = 0;
  virtual int64_t registrationCount() = 0;
  virtual int64_t keptRunCount() = 0;
};

// An SQLite file (created when missing), in WAL mode, schema migrated on open.
std::unique_ptr<Store> openSqliteStore(const std::string& path);
// A PostgreSQL database by libpq connection string, schema migrated on open;
// up to `connections` queries run at once. A lost connection is made again
// (with backoff while the database stays away, each outage logged once);
// meanwhile calls throw.
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, unsigned connections);

}  // namespace rank

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "store.h"

namespace rank {
namespace {

constexpr const char* MIGRATIONS[] = {
    // 1: scores and registrations
    "CREATE TABLE scores ("
    "  id TEXT PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  score BIGINT NOT NULL,"
    "  start BIGINT NOT NULL,"
    "  level BIGINT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  date_ms BIGINT NOT NULL);"
    "CREATE INDEX scores_rank ON scores (score DESC, level DESC, date_ms ASC, id ASC);"
    "CREATE TABLE registrations ("
    "  name TEXT NOT NULL,"
    "  version TEXT NOT NULL,"
    "  address TEXT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  date_ms BIGINT NOT NULL);"
    "CREATE INDEX registrations_date ON registrations (date_ms);",
};

// A result that clears itself.
struct Result {
  PGresult* r;
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

using Clock = std::chrono::steady_clock;

// How soon a lost database is tried again: quickly at first, then no more
// often than once a second, so that it answers within a second of its return.
constexpr auto FIRST_RETRY = std::chrono::milliseconds(100);
constexpr auto LAST_RETRY = std::chrono::milliseconds(1000);
constexpr const char* CONNECT_TIMEOUT_S = "3";

struct Statement {
  const char* name;
  const char* sql;
  int params;
};

constexpr Statement STATEMENTS[] = {
    {"insert_score",
     "INSERT INTO scores (id, name, score, start, level, country, date_ms) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (id) DO NOTHING",
     7},
    {"insert_registration",
     "INSERT INTO registrations (name, version, address, country, date_ms) "
     "VALUES ($1, $2, $3, $4, $5)",
     5},
    {"purge_registrations", "DELETE FROM registrations WHERE date_ms < $1", 1},
    {"top",
     "SELECT id, name, score, start, level, country, date_ms FROM scores "
     "ORDER BY score DESC, level DESC, date_ms ASC, id ASC LIMIT $1",
     1},
};

// A failure on a connection that is still good (a query the database refused).
struct QueryFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The connection is gone: the database stopped or the network broke.
struct ConnectionLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void check(PGconn* conn, PGresult* r, ExecStatusType want) {
  if (PQresultStatus(r) == want) return;
  const std::string why = std::string("postgres: ") + PQerrorMessage(conn);
  if (PQstatus(conn) != CONNECTION_OK) throw ConnectionLost(why);
  throw QueryFailed(why);
}

void exec(PGconn* conn, const char* sql) {
  Result r(PQexec(conn, sql));
  check(conn, r.r, PGRES_COMMAND_OK);
}

PGresult* run(PGconn* conn, const char* name, const char* const* params, int n,
              ExecStatusType want) {
  PGresult* r = PQexecPrepared(conn, name, n, params, nullptr, nullptr, 0);
  try {
    check(conn, r, want);
  } catch (...) {
    PQclear(r);
    throw;
  }
  return r;
}

// Several servers may open one database at once: the advisory lock lets
// one of them migrate while the others wait for it.
void migrate(PGconn* conn) {
  exec(conn, "BEGIN");
  Result lock(PQexec(conn, "SELECT pg_advisory_xact_lock(7317)"));  // a constant of ours
  check(conn, lock.r, PGRES_TUPLES_OK);
  exec(conn, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  Result v(PQexec(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version"));
  check(conn, v.r, PGRES_TUPLES_OK);
  int version = std::stoi(PQgetvalue(v.r, 0, 0));
  const int target = static_cast<int>(std::size(MIGRATIONS));
  for (; version < target; ++version) {
    Result step(PQexec(conn, MIGRATIONS[version]));
    check(conn, step.r, PGRES_COMMAND_OK);
  }
  exec(conn, "DELETE FROM schema_version");
  const std::string set = "INSERT INTO schema_version VALUES (" + std::to_string(version) + ")";
  exec(conn, set.c_str());
  exec(conn, "COMMIT");
}

// A new connection with the statements prepared, or null with the reason.
PGconn* connect(const std::string& conninfo, std::string& why) {
  // Over TCP, a database that stops answering (a broken network rather than a
  // closed connection) is given up on within seconds instead of hours. These
  // come before the operator's string, so that its own settings win.
  const char* keys[] = {"connect_timeout",
                        "tcp_user_timeout",
                        "keepalives_idle",
                        "keepalives_interval",
                        "keepalives_count",
                        "dbname",
                        nullptr};
  const char* values[] = {CONNECT_TIMEOUT_S, "10000", "5", "2", "3", conninfo.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  try {
    if (PQstatus(conn) != CONNECTION_OK) throw ConnectionLost(PQerrorMessage(conn));
    for (const Statement& st : STATEMENTS) {
      Result r(PQprepare(conn, st.name, st.sql, st.params, nullptr));
      check(conn, r.r, PGRES_COMMAND_OK);
    }
  } catch (const std::exception& e) {
    why = e.what();
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether the database is away, and when to try it again: one record the
// whole pool shares, so an outage is logged once and retried on one schedule.
struct Outage {
  bool down = false;
  Clock::time_point since, nextTry;
  Clock::duration wait = FIRST_RETRY;
};

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& conninfo, unsigned connections) : conninfo_(conninfo) {
    std::string why;
    PGconn* first = connect(conninfo_, why);
    if (first == nullptr) {
      // The tables may not exist yet, and then the statements cannot be prepared.
      PGconn* bare = PQconnectdb(conninfo_.c_str());
      if (PQstatus(bare) != CONNECTION_OK) {
        why = PQerrorMessage(bare);
        PQfinish(bare);
        throw std::runtime_error("postgres: " + oneLine(why));
      }
      try {
        migrate(bare);
      } catch (...) {
        PQfinish(bare);
        throw;
      }
      PQfinish(bare);
      first = connect(conninfo_, why);
      if (first == nullptr) throw std::runtime_error("postgres: " + oneLine(why));
    } else {
      migrate(first);
    }
    idle_.push_back(first);
    slots_ = std::max(1u, connections);
  }
  ~PostgresStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  bool addScore(const ScoreEntry& e) override {
    const std::string score = std::to_string(e.score), start = std::to_string(e.start),
                      level = std::to_string(e.level), date = std::to_string(e.dateMs);
    const char* params[] = {e.id.c_str(),  e.name.c_str(),    score.c_str(), start.c_str(),
                            level.c_str(), e.country.c_str(), date.c_str()};
    // Sent again after a lost connection: a row already stored is kept as it is.
    return withConnection([&](PGconn* conn) {
      Result r(run(conn, "insert_score", params, 7, PGRES_COMMAND_OK));
      return std::string(PQcmdTuples(r.r)) == "1";
    });
  }

  void addRegistration(const Registration& reg, int64_t purgeBeforeMs) override {
    const std::string date = std::to_string(reg.dateMs), before = std::to_string(purgeBeforeMs);
    const char* params[] = {reg.name.c_str(), reg.version.c_str(), reg.address.c_str(),
                            reg.country.c_str(), date.c_str()};
    const char* purge[] = {before.c_str()};
    withConnection([&](PGconn* conn) {
      exec(conn, "BEGIN");
      try {
        Result a(run(conn, "insert_registration", params, 5, PGRES_COMMAND_OK));
        Result b(run(conn, "purge_registrations", purge, 1, PGRES_COMMAND_OK));
      } catch (const QueryFailed&) {
        exec(conn, "ROLLBACK");
        throw;
      }
      exec(conn, "COMMIT");
      return true;
    });
  }

  std::vector<ScoreEntry> top(int limit) override {
    const std::string n = std::to_string(limit);
    const char* params[] = {n.c_str()};
    return withConnection([&](PGconn* conn) {
      Result r(run(conn, "top", params, 1, PGRES_TUPLES_OK));
      std::vector<ScoreEntry> rows;
      for (int i = 0; i < PQntuples(r.r); ++i) {
        ScoreEntry e;
        e.id = PQgetvalue(r.r, i, 0);
        e.name = PQgetvalue(r.r, i, 1);
        e.score = std::stoll(PQgetvalue(r.r, i, 2));
        e.start = std::stoll(PQgetvalue(r.r, i, 3));
        e.level = std::stoll(PQgetvalue(r.r, i, 4));
        e.country = PQgetvalue(r.r, i, 5);
        e.dateMs = std::stoll(PQgetvalue(r.r, i, 6));
        rows.push_back(std::move(e));
      }
      return rows;
    });
  }

  int64_t scoreCount() override { return count("SELECT COUNT(*) FROM scores"); }
  int64_t registrationCount() override { return count("SELECT COUNT(*) FROM registrations"); }

 private:
  int64_t count(const char* sql) {
    return withConnection([sql](PGconn* conn) {
      Result r(PQexec(conn, sql));
      check(conn, r.r, PGRES_TUPLES_OK);
      return static_cast<int64_t>(std::stoll(PQgetvalue(r.r, 0, 0)));
    });
  }

  // Runs `work` on a pooled connection. A connection found lost is dropped and
  // the work tried once more on a fresh one, so the first request after the
  // database's return is answered; while it stays away, calls throw at once.
  template <typename Work>
  auto withConnection(Work work) -> decltype(work(nullptr)) {
    for (int attempt = 0;; ++attempt) {
      PGconn* conn = take();
      try {
        auto result = work(conn);
        give(conn);
        return result;
      } catch (const ConnectionLost& e) {
        lost(conn, e.what());
        if (attempt > 0) throw;
      } catch (...) {
        give(conn);
        throw;
      }
    }
  }

  // A connection from the pool, a new one when the pool has room, or a wait.
  PGconn* take() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
      }
      if (open_ + connecting_ < slots_) break;
      freed_.wait(lock);
    }
    // While the database is away one thread at a time tries it, on schedule;
    // the others answer at once rather than wait for that try.
    if (outage_.down && (Clock::now() < outage_.nextTry || connecting_ > 0))
      throw std::runtime_error("postgres: the database is away");
    ++connecting_;
    lock.unlock();
    std::string why;
    PGconn* conn = connect(conninfo_, why);
    lock.lock();
    --connecting_;
    if (conn == nullptr) {
      wentDown(why);
      freed_.notify_one();
      throw std::runtime_error("postgres: " + why);
    }
    ++open_;
    if (outage_.down) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - outage_.since).count();
      std::cerr << "vorlixa-rank: the PostgreSQL database answers again after " << seconds
                << " s; requests are served" << std::endl;
      outage_ = Outage{};
    }
    return conn;
  }

  void give(PGconn* conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
      idle_.push_back(conn);
    } else {
      PQfinish(conn);
      --open_;
    }
    freed_.notify_one();
  }

  void lost(PGconn* conn, const std::string& why) {
    PQfinish(conn);
    std::lock_guard<std::mutex> lock(mutex_);
    --open_;
    // The others were opened to the same server and are most likely gone too.
    for (PGconn* c : idle_) PQfinish(c);
    open_ -= static_cast<unsigned>(idle_.size());
    idle_.clear();
    freed_.notify_all();
    (void)why;
  }

  // Called with the mutex held when a new connection could not be made.
  void wentDown(const std::string& why) {
    const auto now = Clock::now();
    if (!outage_.down) {
      outage_.down = true;
      outage_.since = now;
      outage_.wait = FIRST_RETRY;
      std::cerr << "vorlixa-rank: the PostgreSQL database cannot be reached (" << oneLine(why)
                << "); answering 503 \"storage unavailable\" and trying again every second"
                << std::endl;
    } else {
      outage_.wait = std::min<Clock::duration>(outage_.wait * 2, LAST_RETRY);
    }
    outage_.nextTry = now + outage_.wait;
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  unsigned open_ = 1, connecting_ = 0, slots_ = 1;
  Outage outage_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, unsigned connections) {
  return std::make_unique<PostgresStore>(conninfo, connections);
}

}  // namespace rank

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "postgres_jobs.h"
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
    // 2: rows verified by replaying their runs; the records of the board's runs
    "ALTER TABLE scores ADD COLUMN verified BOOLEAN NOT NULL DEFAULT FALSE;"
    "ALTER TABLE scores ADD COLUMN run_key TEXT;"
    "CREATE UNIQUE INDEX scores_run ON scores (run_key);"
    "CREATE TABLE runs (key TEXT PRIMARY KEY, record TEXT NOT NULL);",
    // 3: verification jobs: the claimed row, its record, and the verdict once done
    "CREATE TABLE verify_jobs ("
    "  id BIGSERIAL PRIMARY KEY,"
    "  row_id TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  score BIGINT NOT NULL,"
    "  start BIGINT NOT NULL,"
    "  level BIGINT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  date_ms BIGINT NOT NULL,"
    "  build TEXT NOT NULL,"
    "  record TEXT NOT NULL,"
    "  done_ms BIGINT,"
    "  verdict TEXT,"
    "  worker TEXT);"
    "CREATE INDEX verify_jobs_waiting ON verify_jobs (id) WHERE done_ms IS NULL;",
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

#define SCORE_COLUMNS "id, name, score, start, level, country, date_ms, verified, run_key"
#define BOARD_ORDER "score DESC, level DESC, date_ms ASC, id ASC"

constexpr Statement STATEMENTS[] = {
    // Neither a second row with an id nor a second row of one run.
    {"insert_score",
     "INSERT INTO scores (" SCORE_COLUMNS ") "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT DO NOTHING",
     9},
    {"id_taken", "SELECT 1 FROM scores WHERE id = $1", 1},
    {"find_score", "SELECT " SCORE_COLUMNS " FROM scores WHERE id = $1", 1},
    {"keep_run",
     "INSERT INTO runs (key, record) VALUES ($1, $2) "
     "ON CONFLICT (key) DO UPDATE SET record = EXCLUDED.record",
     2},
    // A run's record stays while its row is on the board.
    {"prune_runs",
     "DELETE FROM runs WHERE key NOT IN (SELECT run_key FROM (SELECT run_key FROM scores "
     "ORDER BY " BOARD_ORDER " LIMIT $1) AS board WHERE run_key IS NOT NULL)",
     1},
    {"run_record", "SELECT record FROM runs WHERE key = $1", 1},
    {"insert_registration",
     "INSERT INTO registrations (name, version, address, country, date_ms) "
     "VALUES ($1, $2, $3, $4, $5)",
     5},
    {"purge_registrations", "DELETE FROM registrations WHERE date_ms < $1", 1},
    {"submit_job",
     "INSERT INTO verify_jobs (row_id, name, score, start, level, country, date_ms, build, record) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
     9},
    // The oldest job of a known build that no other verifier holds; the row
    // stays locked until this transaction ends.
    {"take_job",
     "SELECT id, row_id, name, score, start, level, country, date_ms, record FROM verify_jobs "
     "WHERE done_ms IS NULL AND build = ANY($1::text[]) ORDER BY id LIMIT 1 "
     "FOR UPDATE SKIP LOCKED",
     1},
    {"finish_job",
     "UPDATE verify_jobs SET done_ms = $2, verdict = $3, worker = $4, record = '' WHERE id = $1",
     4},
    {"verdicts",
     "SELECT id, verdict FROM verify_jobs WHERE id = ANY($1::bigint[]) AND done_ms IS NOT NULL", 1},
    {"forget_jobs", "DELETE FROM verify_jobs WHERE id = ANY($1::bigint[]) OR done_ms < $2", 2},
    {"top",
     "SELECT s.id, s.name, s.score, s.start, s.level, s.country, s.date_ms, s.verified, "
     "s.run_key, r.key IS NOT NULL FROM scores s LEFT JOIN runs r ON r.key = s.run_key "
     "ORDER BY " BOARD_ORDER " LIMIT $1",
     1},
};

// A row from the columns of SCORE_COLUMNS, in that order.
ScoreEntry entryOf(PGresult* r, int row) {
  ScoreEntry e;
  e.id = PQgetvalue(r, row, 0);
  e.name = PQgetvalue(r, row, 1);
  e.score = std::stoll(PQgetvalue(r, row, 2));
  e.start = std::stoll(PQgetvalue(r, row, 3));
  e.level = std::stoll(PQgetvalue(r, row, 4));
  e.country = PQgetvalue(r, row, 5);
  e.dateMs = std::stoll(PQgetvalue(r, row, 6));
  e.verified = PQgetvalue(r, row, 7)[0] == 't';
  e.runKey = PQgetvalue(r, row, 8);  // "" for NULL
  return e;
}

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
  // Named so that an operator sees which process holds which connection.
  static const std::string application = "vorlixa-rank " + std::to_string(getpid());
  const char* keys[] = {
      "connect_timeout",  "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
      "keepalives_count", "application_name", "dbname",          nullptr};
  const char* values[] = {CONNECT_TIMEOUT_S,   "10000",          "5",    "2", "3",
                          application.c_str(), conninfo.c_str(), nullptr};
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

// Stores a score inside the transaction open on `conn` (see Store::addScore).
Added addScoreIn(PGconn* conn, const ScoreEntry& e, const std::string& record) {
  const std::string score = std::to_string(e.score), start = std::to_string(e.start),
                    level = std::to_string(e.level), date = std::to_string(e.dateMs),
                    kept = std::to_string(KEPT_RUNS);
  const char* params[] = {e.id.c_str(),
                          e.name.c_str(),
                          score.c_str(),
                          start.c_str(),
                          level.c_str(),
                          e.country.c_str(),
                          date.c_str(),
                          e.verified ? "true" : "false",
                          e.runKey.empty() ? nullptr : e.runKey.c_str()};
  const char* id[] = {e.id.c_str()};
  const char* runParams[] = {e.runKey.c_str(), record.c_str()};
  const char* prune[] = {kept.c_str()};
  Result inserted(run(conn, "insert_score", params, 9, PGRES_COMMAND_OK));
  if (std::string(PQcmdTuples(inserted.r)) != "1") {
    Result taken(run(conn, "id_taken", id, 1, PGRES_TUPLES_OK));
    return PQntuples(taken.r) > 0 ? Added::SameId : Added::SameRun;
  }
  if (!record.empty() && !e.runKey.empty()) {
    Result keptRun(run(conn, "keep_run", runParams, 2, PGRES_COMMAND_OK));
  }
  Result pruned(run(conn, "prune_runs", prune, 1, PGRES_COMMAND_OK));
  return Added::New;
}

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

  Added addScore(const ScoreEntry& e, const std::string& record) override {
    // Sent again after a lost connection: a row already stored is kept as it is.
    return withConnection([&](PGconn* conn) {
      exec(conn, "BEGIN");
      Added added;
      try {
        added = addScoreIn(conn, e, record);
      } catch (const QueryFailed&) {
        exec(conn, "ROLLBACK");
        throw;
      }
      exec(conn, added == Added::New ? "COMMIT" : "ROLLBACK");
      return added;
    });
  }

  std::optional<ScoreEntry> findScore(const std::string& id) override {
    const char* params[] = {id.c_str()};
    return withConnection([&](PGconn* conn) -> std::optional<ScoreEntry> {
      Result r(run(conn, "find_score", params, 1, PGRES_TUPLES_OK));
      if (PQntuples(r.r) == 0) return std::nullopt;
      return entryOf(r.r, 0);
    });
  }

  std::optional<std::string> runRecord(const std::string& key) override {
    const char* params[] = {key.c_str()};
    return withConnection([&](PGconn* conn) -> std::optional<std::string> {
      Result r(run(conn, "run_record", params, 1, PGRES_TUPLES_OK));
      if (PQntuples(r.r) == 0) return std::nullopt;
      return std::string(PQgetvalue(r.r, 0, 0));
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
        rows.push_back(entryOf(r.r, i));
        rows.back().runKept = PQgetvalue(r.r, i, 9)[0] == 't';
      }
      return rows;
    });
  }

  int64_t scoreCount() override { return count("SELECT COUNT(*) FROM scores"); }
  int64_t registrationCount() override { return count("SELECT COUNT(*) FROM registrations"); }
  int64_t keptRunCount() override { return count("SELECT COUNT(*) FROM runs"); }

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

namespace {

constexpr const char* JOBS_CHANNEL = "vorlixa_jobs";
constexpr auto VERDICT_POLL = std::chrono::milliseconds(100);
constexpr int64_t FORGET_AFTER_MS = 3600 * 1000;  // done jobs nobody collected

int64_t wallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A PostgreSQL array literal of plain words (hex ids and numbers).
template <typename List>
std::string arrayLiteral(const List& items) {
  std::string out = "{";
  for (const auto& item : items) {
    if (out.size() > 1) out += ",";
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>)
      out += item;
    else
      out += std::to_string(item);
  }
  return out + "}";
}

// A connection that is made again when it is lost, waiting a second between tries.
class OwnConnection {
 public:
  explicit OwnConnection(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~OwnConnection() { drop(); }
  OwnConnection(const OwnConnection&) = delete;
  OwnConnection& operator=(const OwnConnection&) = delete;
  // The connection, or null when the database cannot be reached now.
  PGconn* get() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return conn_;
    drop();
    if (Clock::now() < nextTry_) return nullptr;
    std::string why;
    conn_ = connect(conninfo_, why);
    if (!conn_) nextTry_ = Clock::now() + LAST_RETRY;
    return conn_;
  }
  void drop() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
  }

 private:
  std::string conninfo_;
  PGconn* conn_ = nullptr;
  Clock::time_point nextTry_{};
};

// Waits up to `wait` for a notification on the connection's channel.
void awaitNotice(PGconn* conn, std::chrono::milliseconds wait) {
  pollfd fd{PQsocket(conn), POLLIN, 0};
  if (fd.fd >= 0) poll(&fd, 1, static_cast<int>(wait.count()));
  PQconsumeInput(conn);
  while (PGnotify* n = PQnotifies(conn)) PQfreemem(n);
}

// One job, taken and held in the transaction open on `conn`: replayed,
// judged, the score stored when proved, the verdict written, all committed
// together. False when there was none to take.
bool verifyOneJob(PGconn* conn, const std::vector<Replayer>& replayers, const ReplayBounds& bounds,
                  const std::string& worker, const std::atomic<bool>& stop,
                  const std::function<void(int64_t, const std::string&)>& log) {
  std::vector<std::string> builds;
  for (const Replayer& r : replayers) builds.push_back(r.buildId);
  const std::string known = arrayLiteral(builds);
  const char* takeParams[] = {known.c_str()};
  exec(conn, "BEGIN");
  try {
    Result job(run(conn, "take_job", takeParams, 1, PGRES_TUPLES_OK));
    if (PQntuples(job.r) == 0) {
      exec(conn, "COMMIT");
      return false;
    }
    const int64_t id = std::stoll(PQgetvalue(job.r, 0, 0));
    ScoreEntry row;
    row.id = PQgetvalue(job.r, 0, 1);
    row.name = PQgetvalue(job.r, 0, 2);
    row.score = std::stoll(PQgetvalue(job.r, 0, 3));
    row.start = std::stoll(PQgetvalue(job.r, 0, 4));
    row.level = std::stoll(PQgetvalue(job.r, 0, 5));
    row.country = PQgetvalue(job.r, 0, 6);
    row.dateMs = std::stoll(PQgetvalue(job.r, 0, 7));
    const std::string base64 = PQgetvalue(job.r, 0, 8);
    const auto record = decodeBase64(base64);
    std::string why = "the run record is not base64";
    if (record) {
      std::string unused;
      const auto header = readRecordHeader(*record, unused);
      const Replayer* replayer = nullptr;
      for (const Replayer& r : replayers)
        if (header && r.buildId == header->buildId) replayer = &r;
      why =
          replayer ? replayAndJudge(*replayer, bounds, row, *record, &stop) : "unknown core build";
    }
    if (stop.load()) {  // cut short: the job goes back to the table
      exec(conn, "ROLLBACK");
      return false;
    }
    if (why.empty() && addScoreIn(conn, row, base64) == Added::SameRun) why = SAME_RUN;
    const std::string idText = std::to_string(id), now = std::to_string(wallMs());
    const char* finish[] = {idText.c_str(), now.c_str(), why.c_str(), worker.c_str()};
    Result done(run(conn, "finish_job", finish, 4, PGRES_COMMAND_OK));
    exec(conn, "COMMIT");
    log(id, why);
    return true;
  } catch (const QueryFailed&) {
    exec(conn, "ROLLBACK");
    throw;
  }
}

class PostgresJobs final : public Verifier {
 public:
  PostgresJobs(const std::string& conninfo, std::vector<Replayer> replayers, ReplayBounds bounds,
               unsigned workers)
      : conninfo_(conninfo), replayers_(std::move(replayers)), bounds_(bounds), conn_(conninfo) {
    poller_ = std::thread([this] { poll(); });
    const std::string name = "server " + std::to_string(getpid());
    for (unsigned i = 0; i < workers; ++i)
      workers_.emplace_back([this, name] {
        workJobs(conninfo_, replayers_, bounds_, name, stop_, [](int64_t, const std::string&) {});
      });
  }
  ~PostgresJobs() override {
    stop_ = true;
    wake_.notify_all();
    poller_.join();
    for (std::thread& t : workers_) t.join();
  }

  bool submit(VerifyJob job) override {
    const std::string score = std::to_string(job.row.score), start = std::to_string(job.row.start),
                      level = std::to_string(job.row.level), date = std::to_string(job.row.dateMs);
    const char* params[] = {
        job.row.id.c_str(), job.row.name.c_str(),    score.c_str(), start.c_str(),
        level.c_str(),      job.row.country.c_str(), date.c_str(),  job.replayer->buildId.c_str(),
        job.base64.c_str()};
    std::lock_guard<std::mutex> lock(mutex_);
    PGconn* conn = conn_.get();
    if (!conn) throw std::runtime_error("postgres: the database is away");
    try {
      Result r(run(conn, "submit_job", params, 9, PGRES_TUPLES_OK));
      exec(conn, (std::string("NOTIFY ") + JOBS_CHANNEL).c_str());
      waiting_[std::stoll(PQgetvalue(r.r, 0, 0))] = Waiting{std::move(job.done), Clock::now()};
    } catch (const ConnectionLost&) {
      conn_.drop();
      throw;
    }
    wake_.notify_all();
    return true;
  }

 private:
  struct Waiting {
    std::function<void(const Outcome&)> done;
    Clock::time_point since;
  };

  // Hands the verdicts of finished jobs to their waiters and clears them away.
  void poll() {
    auto lastSweep = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, VERDICT_POLL);
      if (waiting_.empty() || stop_) continue;
      std::vector<int64_t> ids;
      for (const auto& [id, w] : waiting_) ids.push_back(id);
      const std::string list = arrayLiteral(ids);
      const bool sweep = Clock::now() - lastSweep > std::chrono::minutes(1);
      const std::string before = std::to_string(sweep ? wallMs() - FORGET_AFTER_MS : 0);
      std::vector<std::pair<std::function<void(const Outcome&)>, Outcome>> ready;
      PGconn* conn = conn_.get();
      if (!conn) continue;
      try {
        const char* params[] = {list.c_str()};
        Result r(run(conn, "verdicts", params, 1, PGRES_TUPLES_OK));
        std::vector<int64_t> done;
        for (int i = 0; i < PQntuples(r.r); ++i) {
          const int64_t id = std::stoll(PQgetvalue(r.r, i, 0));
          const std::string why = PQgetvalue(r.r, i, 1);
          auto it = waiting_.find(id);
          ready.emplace_back(std::move(it->second.done),
                             why.empty() ? Outcome{Outcome::Kind::Verified, ""}
                                         : Outcome{Outcome::Kind::Refused, why});
          waiting_.erase(it);
          done.push_back(id);
        }
        if (!done.empty() || sweep) {
          const std::string forget = arrayLiteral(done);
          const char* forgetParams[] = {forget.c_str(), before.c_str()};
          Result f(run(conn, "forget_jobs", forgetParams, 2, PGRES_COMMAND_OK));
          if (sweep) lastSweep = Clock::now();
        }
      } catch (const ConnectionLost&) {
        conn_.drop();
      } catch (const std::exception&) {
      }
      // A waiter nobody answers for an hour (no verifier knows its build) is dropped.
      for (auto it = waiting_.begin(); it != waiting_.end();)
        it = Clock::now() - it->second.since > std::chrono::hours(1) ? waiting_.erase(it) : ++it;
      lock.unlock();
      for (auto& [done, outcome] : ready) done(outcome);
      lock.lock();
    }
  }

  std::string conninfo_;
  std::vector<Replayer> replayers_;
  ReplayBounds bounds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  OwnConnection conn_;
  std::map<int64_t, Waiting> waiting_;
  std::atomic<bool> stop_{false};
  std::thread poller_;
  std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<Verifier> openPostgresJobs(const std::string& conninfo,
                                           std::vector<Replayer> replayers, ReplayBounds bounds,
                                           unsigned workers) {
  return std::make_unique<PostgresJobs>(conninfo, std::move(replayers), bounds, workers);
}

void workJobs(const std::string& conninfo, const std::vector<Replayer>& replayers,
              const ReplayBounds& bounds, const std::string& worker, const std::atomic<bool>& stop,
              const std::function<void(int64_t, const std::string&)>& log) {
  OwnConnection own(conninfo);
  bool listening = false;
  while (!stop.load()) {
    PGconn* conn = own.get();
    if (!conn) {
      listening = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    try {
      if (!listening) exec(conn, (std::string("LISTEN ") + JOBS_CHANNEL).c_str());
      listening = true;
      // Between jobs it waits for a new one's notice, or a second at most.
      if (!verifyOneJob(conn, replayers, bounds, worker, stop, log))
        awaitNotice(conn, std::chrono::milliseconds(1000));
    } catch (const ConnectionLost&) {
      own.drop();
      listening = false;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

}  // namespace rank

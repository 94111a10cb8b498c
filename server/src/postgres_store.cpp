#include <libpq-fe.h>

#include <mutex>
#include <stdexcept>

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

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw std::runtime_error("postgres: " + why);
    }
    migrate();
    prepare("insert_score",
            "INSERT INTO scores (id, name, score, start, level, country, date_ms) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (id) DO NOTHING",
            7);
    prepare("insert_registration",
            "INSERT INTO registrations (name, version, address, country, date_ms) "
            "VALUES ($1, $2, $3, $4, $5)",
            5);
    prepare("purge_registrations", "DELETE FROM registrations WHERE date_ms < $1", 1);
    prepare("top",
            "SELECT id, name, score, start, level, country, date_ms FROM scores "
            "ORDER BY score DESC, level DESC, date_ms ASC, id ASC LIMIT $1",
            1);
  }
  ~PostgresStore() override { PQfinish(conn_); }

  bool addScore(const ScoreEntry& e) override {
    const std::string score = std::to_string(e.score), start = std::to_string(e.start),
                      level = std::to_string(e.level), date = std::to_string(e.dateMs);
    const char* params[] = {e.id.c_str(),  e.name.c_str(),    score.c_str(), start.c_str(),
                            level.c_str(), e.country.c_str(), date.c_str()};
    std::lock_guard<std::mutex> lock(mutex_);
    Result r(run("insert_score", params, 7, PGRES_COMMAND_OK));
    return std::string(PQcmdTuples(r.r)) == "1";
  }

  void addRegistration(const Registration& reg, int64_t purgeBeforeMs) override {
    const std::string date = std::to_string(reg.dateMs), before = std::to_string(purgeBeforeMs);
    const char* params[] = {reg.name.c_str(), reg.version.c_str(), reg.address.c_str(),
                            reg.country.c_str(), date.c_str()};
    const char* purge[] = {before.c_str()};
    std::lock_guard<std::mutex> lock(mutex_);
    exec("BEGIN");
    try {
      Result a(run("insert_registration", params, 5, PGRES_COMMAND_OK));
      Result b(run("purge_registrations", purge, 1, PGRES_COMMAND_OK));
    } catch (...) {
      exec("ROLLBACK");
      throw;
    }
    exec("COMMIT");
  }

  std::vector<ScoreEntry> top(int limit) override {
    const std::string n = std::to_string(limit);
    const char* params[] = {n.c_str()};
    std::lock_guard<std::mutex> lock(mutex_);
    Result r(run("top", params, 1, PGRES_TUPLES_OK));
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
  }

  int64_t scoreCount() override { return count("SELECT COUNT(*) FROM scores"); }
  int64_t registrationCount() override { return count("SELECT COUNT(*) FROM registrations"); }

 private:
  int64_t count(const char* sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    Result r(PQexec(conn_, sql));
    check(r.r, PGRES_TUPLES_OK);
    return std::stoll(PQgetvalue(r.r, 0, 0));
  }

  void check(PGresult* r, ExecStatusType want) {
    if (PQresultStatus(r) != want)
      throw std::runtime_error(std::string("postgres: ") + PQerrorMessage(conn_));
  }

  void exec(const char* sql) {
    Result r(PQexec(conn_, sql));
    check(r.r, PGRES_COMMAND_OK);
  }

  void prepare(const char* name, const char* sql, int params) {
    Result r(PQprepare(conn_, name, sql, params, nullptr));
    check(r.r, PGRES_COMMAND_OK);
  }

  PGresult* run(const char* name, const char* const* params, int n, ExecStatusType want) {
    PGresult* r = PQexecPrepared(conn_, name, n, params, nullptr, nullptr, 0);
    if (PQresultStatus(r) != want) {
      PQclear(r);
      throw std::runtime_error(std::string("postgres: ") + PQerrorMessage(conn_));
    }
    return r;
  }

  // Several servers may open one database at once: the advisory lock lets
  // one of them migrate while the others wait for it.
  void migrate() {
    exec("BEGIN");
    Result lock(PQexec(conn_, "SELECT pg_advisory_xact_lock(7317)"));  // a constant of ours
    check(lock.r, PGRES_TUPLES_OK);
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    Result v(PQexec(conn_, "SELECT COALESCE(MAX(version), 0) FROM schema_version"));
    check(v.r, PGRES_TUPLES_OK);
    int version = std::stoi(PQgetvalue(v.r, 0, 0));
    const int target = static_cast<int>(std::size(MIGRATIONS));
    for (; version < target; ++version) {
      Result step(PQexec(conn_, MIGRATIONS[version]));
      check(step.r, PGRES_COMMAND_OK);
    }
    exec("DELETE FROM schema_version");
    const std::string set = "INSERT INTO schema_version VALUES (" + std::to_string(version) + ")";
    exec(set.c_str());
    exec("COMMIT");
  }

  PGconn* conn_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo) {
  return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace rank

/*
 * Keeps scores, registrations and run records in one SQLite file behind the Store interface.
 * Opening it brings the schema up to date and then prepares the statements that later calls reset,
 * bind and run again. One connection and one mutex serve all callers, so calls take turns. Each
 * writing method does its insert and its clean-up in one transaction, which commits whole or rolls
 * back. The run key ties a score to its record, and the board's order decides which records stay.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <mutex>
#include <string>

#include "store.h"

namespace rank {
namespace {

// Each step moves the schema one version on; a database is brought from its
// user_version to the last one at open, inside one transaction per step.
constexpr const char* MIGRATIONS[] = {
    // 1: scores and registrations
    "CREATE TABLE scores ("
    "  id TEXT PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  start INTEGER NOT NULL,"
    "  level INTEGER NOT NULL,"
    "  country TEXT NOT NULL,"
    "  date_ms INTEGER NOT NULL);"
    "CREATE INDEX scores_rank ON scores (score DESC, level DESC, date_ms ASC, id ASC);"
    "CREATE TABLE registrations ("
    "  name TEXT NOT NULL,"
    "  version TEXT NOT NULL,"
    "  address TEXT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  date_ms INTEGER NOT NULL);"
    "CREATE INDEX registrations_date ON registrations (date_ms);",
    // 2: rows verified by replaying their runs; the records of the board's runs
    "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE scores ADD COLUMN run_key TEXT;"
    "CREATE UNIQUE INDEX scores_run ON scores (run_key);"
    "CREATE TABLE runs (key TEXT PRIMARY KEY, record TEXT NOT NULL);",
};

// The board's order, one place for every query that ranks.
const std::string BOARD_ORDER = "score DESC, level DESC, date_ms ASC, id ASC";

// The mutex guards the prepared statements as well as the connection: a statement holds its
// bindings and its place in the result, so two threads using one would mix their rows. It is not
// recursive, so a method holding it must not call another that takes it.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path)
      : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
    db_.setBusyTimeout(5000);
    db_.exec("PRAGMA journal_mode=WAL");
    // In WAL mode, NORMAL syncs at checkpoints instead of at every commit: a power cut may lose
    // the latest commits but does not corrupt the file.
    db_.exec("PRAGMA synchronous=NORMAL");
    // Must run before the statements are prepared: preparing checks names against the schema, and
    // verified, run_key and runs exist only from version 2 on.
    migrate();
    insertScore_ = std::make_unique<SQLite::Statement>(
        db_,
        "INSERT INTO scores (id, name, score, start, level, country, date_ms, verified, run_key) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    idTaken_ = std::make_unique<SQLite::Statement>(db_, "SELECT 1 FROM scores WHERE id = ?");
    keepRun_ = std::make_unique<SQLite::Statement>(
        db_, "INSERT OR REPLACE INTO runs (key, record) VALUES (?, ?)");
    // A run's record stays while its row is on the board.
    pruneRuns_ = std::make_unique<SQLite::Statement>(
        db_,
        "DELETE FROM runs WHERE key NOT IN (SELECT run_key FROM (SELECT run_key FROM scores "
        "ORDER BY " +
            BOARD_ORDER + " LIMIT ?) WHERE run_key IS NOT NULL)");
    findScore_ = std::make_unique<SQLite::Statement>(
        db_,
        "SELECT id, name, score, start, level, country, date_ms, verified, run_key FROM scores "
        "WHERE id = ?");
    runRecord_ = std::make_unique<SQLite::Statement>(db_, "SELECT record FROM runs WHERE key = ?");
    insertRegistration_ = std::make_unique<SQLite::Statement>(
        db_,
        "INSERT INTO registrations (name, version, address, country, date_ms) "
        "VALUES (?, ?, ?, ?, ?)");
    purge_ =
        std::make_unique<SQLite::Statement>(db_, "DELETE FROM registrations WHERE date_ms < ?");
    top_ = std::make_unique<SQLite::Statement>(
        db_,
        "SELECT s.id, s.name, s.score, s.start, s.level, s.country, s.date_ms, s.verified, "
        "s.run_key, r.key IS NOT NULL FROM scores s LEFT JOIN runs r ON r.key = s.run_key "
        "ORDER BY " +
            BOARD_ORDER + " LIMIT ?");
  }

  // Insert, record and pruning share one transaction, so the board and its kept records change
  // together. Leaving before the commit, by the early return or an exception, rolls everything
  // back.
  Added addScore(const ScoreEntry& e, const std::string& record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Transaction tx(db_);
    SQLite::Statement& s = *insertScore_;
    s.reset();
    // reset() keeps old bindings. Without this, a row with no run key would be stored under the
    // key of the row before it.
    s.clearBindings();
    s.bind(1, e.id);
    s.bind(2, e.name);
    s.bind(3, e.score);
    s.bind(4, e.start);
    s.bind(5, e.level);
    s.bind(6, e.country);
    s.bind(7, e.dateMs);
    s.bind(8, e.verified ? 1 : 0);
    if (!e.runKey.empty()) s.bind(9, e.runKey);  // else NULL: many unverified rows
    // No row changed means a conflict on the id or on the unique run key. Looking up the id tells
    // which; when both clash, the answer is SameId.
    if (s.exec() == 0) {
      idTaken_->reset();
      idTaken_->bind(1, e.id);
      return idTaken_->executeStep() ? Added::SameId : Added::SameRun;
    }
    if (!record.empty() && !e.runKey.empty()) {
      keepRun_->reset();
      keepRun_->bind(1, e.runKey);
      keepRun_->bind(2, record);
      keepRun_->exec();
    }
    // Runs after the insert, so a new row that ranks below the first KEPT_RUNS loses its record
    // again at once. The limit counts unverified rows too: with 30 of them in the top 100, at most
    // 70 records stay. The query drops NULL keys because NOT IN against a list holding a NULL is
    // never true, and nothing would be deleted.
    pruneRuns_->reset();
    pruneRuns_->bind(1, KEPT_RUNS);
    pruneRuns_->exec();
    tx.commit();
    return Added::New;
  }

  std::optional<ScoreEntry> findScore(const std::string& id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Statement& s = *findScore_;
    s.reset();
    s.bind(1, id);
    if (!s.executeStep()) return std::nullopt;
    return entryOf(s);
  }

  std::optional<std::string> runRecord(const std::string& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Statement& s = *runRecord_;
    s.reset();
    s.bind(1, key);
    if (!s.executeStep()) return std::nullopt;
    return s.getColumn(0).getString();
  }

  void addRegistration(const Registration& r, int64_t purgeBeforeMs) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Transaction tx(db_);
    SQLite::Statement& s = *insertRegistration_;
    s.reset();
    s.clearBindings();
    s.bind(1, r.name);
    s.bind(2, r.version);
    s.bind(3, r.address);
    s.bind(4, r.country);
    s.bind(5, r.dateMs);
    s.exec();
    // The cutoff is exclusive: a registration dated exactly purgeBeforeMs stays. The row just
    // inserted goes too if its own date is earlier.
    purge_->reset();
    purge_->bind(1, purgeBeforeMs);
    purge_->exec();
    tx.commit();
  }

  std::vector<ScoreEntry> top(int limit) override {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Statement& s = *top_;
    s.reset();
    // SQLite takes a negative limit as no limit; zero gives an empty board.
    s.bind(1, limit);
    std::vector<ScoreEntry> rows;
    while (s.executeStep()) {
      rows.push_back(entryOf(s));
      // The tenth column is the left join's test for a record. Rows without one still appear, with
      // runKept false.
      rows.back().runKept = s.getColumn(9).getInt() != 0;
    }
    return rows;
  }

  int64_t scoreCount() override { return count("SELECT COUNT(*) FROM scores"); }
  int64_t registrationCount() override { return count("SELECT COUNT(*) FROM registrations"); }
  int64_t keptRunCount() override { return count("SELECT COUNT(*) FROM runs"); }

 private:
  // A row from the columns id, name, score, start, level, country, date_ms, verified, run_key.
  static ScoreEntry entryOf(SQLite::Statement& s) {
    // Columns are read by position, so the select lists of findScore_ and top_ must keep this
    // order.
    ScoreEntry e;
    e.id = s.getColumn(0).getString();
    e.name = s.getColumn(1).getString();
    e.score = s.getColumn(2).getInt64();
    e.start = s.getColumn(3).getInt64();
    e.level = s.getColumn(4).getInt64();
    e.country = s.getColumn(5).getString();
    e.dateMs = s.getColumn(6).getInt64();
    e.verified = s.getColumn(7).getInt() != 0;
    e.runKey = s.getColumn(8).getString();  // "" for NULL
    return e;
  }

  int64_t count(const char* sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    SQLite::Statement s(db_, sql);
    s.executeStep();
    return s.getColumn(0).getInt64();
  }

  // Runs one step per pass until user_version reaches the number of steps. A new file starts at 0:
  // MIGRATIONS[0] makes it 1, MIGRATIONS[1] makes it 2, and the third pass returns. Steps may only
  // be appended, since a file's version is the index of its next one.
  void migrate() {
    const int target = static_cast<int>(std::size(MIGRATIONS));
    for (;;) {
      SQLite::Transaction tx(db_);
      const int version = db_.execAndGet("PRAGMA user_version").getInt();
      if (version >= target) return;
      db_.exec(MIGRATIONS[version]);
      // user_version is part of the database and rolls back with the transaction, so a failed step
      // leaves both schema and number as they were.
      db_.exec("PRAGMA user_version = " + std::to_string(version + 1));
      tx.commit();
    }
  }

  // Declared before the statements so that it is destroyed after them; they must be finalized
  // while the connection is still open.
  SQLite::Database db_;
  std::mutex mutex_;
  std::unique_ptr<SQLite::Statement> insertScore_, idTaken_, keepRun_, pruneRuns_, findScore_,
      runRecord_, insertRegistration_, purge_, top_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace rank

/*
 * Decides whether a submitted score is what its run record replays to, and stores it if so. The
 * header can be read first without a replay; then a replayer process runs the record, its JSON
 * answer is compared with the row, and a matching row gets its run key and goes to the store.
 * VerifyPool does this on its own threads, fed from a bounded queue under one mutex. Its stopping
 * flag also serves as the cancel flag of replays in progress.
 */
#include "verify.h"

#include <cstdio>

#include "base/byte_codec.h"
#include "base/run_format.h"

namespace rank {

using nlohmann::json;

std::optional<std::string> decodeBase64(const std::string& text) {
  game::Bytes bytes;
  if (!game::base64Decode(text, &bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

namespace {

// Zero-padded to 16 digits plus the terminator: 255 becomes 00000000000000ff. Build ids can
// therefore be compared as text.
std::string hex64(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::optional<RecordHeader> readRecordHeader(const std::string& record, std::string& why) {
  // The core's own reader: the format, every header field's range and the
  // sections' lengths are judged here, before a replayer is bothered.
  const game::Bytes bytes(record.begin(), record.end());
  game::RunRecordParts parts;
  if (const auto refusal = game::readRunRecord(bytes, parts)) {
    why = *refusal;
    return std::nullopt;
  }
  RecordHeader h;
  h.buildId = hex64(parts.header.buildId);
  // The header counts sectors from 0 and a row from 1, so a header start of 0 becomes 1.
  h.start = static_cast<int64_t>(parts.header.start + 1);
  h.callsign = parts.header.callsign;
  return h;
}

namespace {

// A missing or non-numeric field reads as -1, so judge() can compare it without an exception.
double numberIn(const json& line, const char* field) {
  const auto it = line.find(field);
  return it != line.end() && it->is_number() ? it->get<double>() : -1;
}

std::string whole(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

// Returns the first reason that applies. The defaults count against the record: an answer must
// carry an empty error and a false probed to pass, and leaving either out refuses it.
std::string judge(const ScoreEntry& row, const ReplayReport& report) {
  if (!report.failure.empty()) return report.failure;
  const json& line = report.line;
  const std::string error = line.value("error", std::string("no answer"));
  if (!error.empty()) return "the record does not replay: " + error;
  if (line.value("probed", true)) return "the record holds test probe calls";
  if (line.value("callsign", std::string()) != row.name)
    return "the record was flown under another callsign";
  if (numberIn(line, "start") != static_cast<double>(row.start))
    return "the record starts at another sector";
  // Two comparisons: the replay must reach the end the record itself claims, and that end must be
  // the row's score and level.
  const double score = numberIn(line, "score"), level = numberIn(line, "level");
  if (score != numberIn(line, "claimedScore") || level != numberIn(line, "claimedLevel"))
    return "the record does not replay to its own end";
  if (score != static_cast<double>(row.score) || level != static_cast<double>(row.level))
    return "the record replays to score " + whole(score) + " at sector " + whole(level) +
           ", not the claimed score " + std::to_string(row.score) + " at sector " +
           std::to_string(row.level);
  return {};
}

std::string runKeyOf(const std::string& buildId, const json& line) {
  // FNV-1a over the replayer's build and the key it gave the run: the same
  // run under any callsign has the same key, and two builds never share one.
  uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](const std::string& text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // Marks where each text ends, so "ab" then "c" hashes differently from "a" then "bc".
    h = (h ^ 0xFF) * 0x100000001b3ull;  // a separator no text holds
  };
  mix(buildId);
  const auto key = line.find("runKey");
  if (key != line.end() && key->is_string()) {
    mix(key->get<std::string>());
  } else {
    // A replayer older than run keys: its seeds and final state.
    mix(line.value("campaignSeed", json()).dump());
    mix(line.value("play", json()).dump());
    mix(line.value("digest", std::string()));
  }
  return hex64(h);
}

// The row is changed only when the verdict is empty; a refused row keeps its verified flag and run
// key as they were.
std::string replayAndJudge(const Replayer& replayer, const ReplayBounds& bounds, ScoreEntry& row,
                           const std::string& record, const std::atomic<bool>* cancel) {
  const ReplayReport report = runReplayer(replayer, record, bounds, cancel);
  std::string why = judge(row, report);
  if (why.empty()) {
    row.verified = true;
    row.runKey = runKeyOf(replayer.buildId, report.line);
  }
  return why;
}

Outcome verifyAndStore(Store& store, const Replayer& replayer, const ReplayBounds& bounds,
                       ScoreEntry row, const std::string& record, const std::string& base64,
                       const std::atomic<bool>* cancel) {
  const std::string why = replayAndJudge(replayer, bounds, row, record, cancel);
  // Checked before the verdict, because a replay killed by cancel reports a failure that would
  // otherwise look like a refusal of the record.
  if (cancel && cancel->load()) return Outcome{Outcome::Kind::StorageFailed, ""};
  if (!why.empty()) return Outcome{Outcome::Kind::Refused, why};
  try {
    // SameRun means this run is stored under another id. SameId adds nothing and ends as Verified,
    // as New does.
    if (store.addScore(row, base64) == Added::SameRun)
      return Outcome{Outcome::Kind::Refused, SAME_RUN};
  } catch (const std::exception&) {
    return Outcome{Outcome::Kind::StorageFailed, ""};
  }
  return Outcome{Outcome::Kind::Verified, ""};
}

// Zero workers still gives one thread. The store is held by reference and must outlive the pool.
VerifyPool::VerifyPool(Store& store, ReplayBounds bounds, unsigned workers, std::size_t maxWaiting)
    : store_(store), bounds_(bounds), maxWaiting_(maxWaiting) {
  for (unsigned i = 0; i < std::max(1u, workers); ++i) threads_.emplace_back([this] { work(); });
}

VerifyPool::~VerifyPool() {
  {
    // The flag is set under the mutex so that a worker between testing its condition and going to
    // sleep cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool VerifyPool::submit(VerifyJob job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only waiting jobs count, not those being replayed: with 2 workers and a limit of 8, up to 10
    // can be in hand.
    if (jobs_.size() >= maxWaiting_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void VerifyPool::work() {
  for (;;) {
    VerifyJob job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
      // Tested before the queue, so no new job begins once stopping has started.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so other workers and submit() go on during a replay. The job's
    // replayer must be non-null and stay alive until this ends.
    job.done(verifyAndStore(store_, *job.replayer, bounds_, job.row, job.record, job.base64,
                            &stopping_));
  }
}

}  // namespace rank

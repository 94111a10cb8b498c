#include "verify.h"

#include <array>
#include <cstdio>

namespace rank {

using nlohmann::json;

std::optional<std::string> decodeBase64(const std::string& text) {
  static const std::array<int8_t, 256> value = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(abc[i])] = static_cast<int8_t>(i);
    return v;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" is no padding
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = k >= 4 - pad ? 0 : value[static_cast<unsigned char>(text[i + k])];
      if (v < 0) return std::nullopt;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>(n >> 8 & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

namespace {

// Bounds-checked reading of the record's LEB128 varints, strings and raw words.
struct Reader {
  const std::string& bytes;
  std::size_t pos = 0;
  bool failed = false;

  uint8_t byte() {
    if (pos >= bytes.size()) {
      failed = true;
      return 0;
    }
    return static_cast<uint8_t>(bytes[pos++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && !failed; shift += 7) {
      const uint8_t b = byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    failed = true;
    return 0;
  }
  std::string text() {
    const uint64_t n = varint();
    if (failed || n > bytes.size() - pos) {
      failed = true;
      return {};
    }
    std::string s = bytes.substr(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return s;
  }
  uint64_t raw64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(byte()) << (8 * i);
    return v;
  }
};

std::string hex64(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::optional<RecordHeader> readRecordHeader(const std::string& record, std::string& why) {
  if (record.compare(0, 4, "VXRR") != 0) {
    why = "not a run record";
    return std::nullopt;
  }
  Reader r{record, 4};
  r.byte();  // the format: the replayer knows its own
  r.text();  // the game version
  RecordHeader h;
  h.buildId = hex64(r.raw64());
  r.varint();                              // checksum interval
  r.varint();                              // campaign seed
  for (int i = 0; i < 4; ++i) r.varint();  // the play stream
  h.start = static_cast<int64_t>(r.varint() + 1);
  h.callsign = r.text();
  if (r.failed) {
    why = "truncated run record";
    return std::nullopt;
  }
  return h;
}

namespace {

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
  const double score = numberIn(line, "score"), level = numberIn(line, "level");
  if (score != numberIn(line, "claimedScore") || level != numberIn(line, "claimedLevel"))
    return "the record does not replay to its own end";
  if (score != static_cast<double>(row.score) || level != static_cast<double>(row.level))
    return "the record replays to score " + whole(score) + " at sector " + whole(level) +
           ", not the claimed score " + std::to_string(row.score) + " at sector " +
           std::to_string(row.level);
  return {};
}

std::string runKeyOf(const json& line) {
  // FNV-1a over the campaign seed, the play stream and the final digest.
  uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](const std::string& text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    h = (h ^ 0xFF) * 0x100000001b3ull;  // a separator no text holds
  };
  mix(line.value("campaignSeed", json()).dump());
  mix(line.value("play", json()).dump());
  mix(line.value("digest", std::string()));
  return hex64(h);
}

std::string replayAndJudge(const Replayer& replayer, const ReplayBounds& bounds, ScoreEntry& row,
                           const std::string& record, const std::atomic<bool>* cancel) {
  const ReplayReport report = runReplayer(replayer, record, bounds, cancel);
  std::string why = judge(row, report);
  if (why.empty()) {
    row.verified = true;
    row.runKey = runKeyOf(report.line);
  }
  return why;
}

Outcome verifyAndStore(Store& store, const Replayer& replayer, const ReplayBounds& bounds,
                       ScoreEntry row, const std::string& record, const std::string& base64,
                       const std::atomic<bool>* cancel) {
  const std::string why = replayAndJudge(replayer, bounds, row, record, cancel);
  if (cancel && cancel->load()) return Outcome{Outcome::Kind::StorageFailed, ""};
  if (!why.empty()) return Outcome{Outcome::Kind::Refused, why};
  try {
    if (store.addScore(row, base64) == Added::SameRun)
      return Outcome{Outcome::Kind::Refused, SAME_RUN};
  } catch (const std::exception&) {
    return Outcome{Outcome::Kind::StorageFailed, ""};
  }
  return Outcome{Outcome::Kind::Verified, ""};
}

VerifyPool::VerifyPool(Store& store, ReplayBounds bounds, unsigned workers, std::size_t maxWaiting)
    : store_(store), bounds_(bounds), maxWaiting_(maxWaiting) {
  for (unsigned i = 0; i < std::max(1u, workers); ++i) threads_.emplace_back([this] { work(); });
}

VerifyPool::~VerifyPool() {
  {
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
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.done(verifyAndStore(store_, *job.replayer, bounds_, job.row, job.record, job.base64,
                            &stopping_));
  }
}

}  // namespace rank

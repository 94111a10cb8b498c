// The ranking protocol over HTTP: one path, three actions, JSON answers with
// ok, CORS for the configured page origins, rate and size limits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "country.h"
#include "rate_limit.h"
#include "store.h"
#include "verify.h"

namespace rank {

inline constexpr char API_PATH[] = "/vorlixa/api.php";
inline constexpr std::size_t MAX_BODY = 4096;  // a score or a registration is far smaller
// A score may carry its run record in base64, up to MAX_RUN_BYTES of it.
inline constexpr std::size_t MAX_SCORE_BODY = MAX_BODY + (MAX_RUN_BYTES + 2) / 3 * 4;
inline constexpr int TABLE_ROWS = 100;
inline constexpr int64_t MAX_LEVEL = 1000;
inline constexpr int64_t MAX_SCORE = 9007199254740991;  // what a page's number holds exactly

struct ApiConfig {
  std::vector<std::string> allowedOrigins;
  int64_t retentionMs = 90LL * 24 * 3600 * 1000;
  std::string page;  // the game page served at "/", empty for none
};

// The leaderboard's last answer, served again for up to LEADERBOARD_FRESH
// unless a new score is stored here first: reads outnumber writes, and
// building the table costs several times what storing a score does. Another
// server sharing a PostgreSQL database is seen within that time.
inline constexpr std::chrono::milliseconds LEADERBOARD_FRESH{1000};
struct LeaderboardCache {
  std::mutex mutex;
  std::string body;  // empty: none
  std::chrono::steady_clock::time_point until{};
  uint64_t generation = 0;  // counts the scores stored, so a stale build is not kept
};

// Scores proved by their run records: the replayers of the core builds the
// server knows, and the pool that runs them.
struct Verification {
  std::vector<Replayer> replayers;
  Verifier* verifier = nullptr;  // null when no replayer was given
  bool required = false;         // a score without a record is refused
  // How long a score waits for its verdict before it is answered "queued".
  std::chrono::milliseconds wait{20000};
};

// What the handlers share; lives as long as the server.
struct Service {
  ApiConfig config;
  Store& store;
  CountryLookup& countries;
  RateLimiter& limiter;
  Verification verification;
  LeaderboardCache board;
};

// Header names compare without regard to case.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// One request as the HTTP layer read it, whatever library read it.
struct Request {
  std::string method, path, body;
  std::string remoteAddr;  // the client's address
  std::multimap<std::string, std::string, NameLess> headers;
  std::multimap<std::string, std::string> params;  // the query, decoded
};

// What goes back: status, headers (Content-Type among them) and body.
struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// An answer given later, from a verifier's thread.
using Later = std::function<void(Response)>;

struct Reply {
  Response response;      // the answer; when deferred, the one given if the wait passes first
  bool deferred = false;  // the answer comes through `later`, once
};

// The answer to a request read whole. A score with a run record is deferred:
// its answer comes when the replay has judged it.
Reply answer(Service& service, const Request& request, Later later);
// The largest body this request may have: a score's is large enough for a record.
std::size_t bodyLimit(const Request& request);
// A refusal the HTTP layer gives before the request is read whole (a body
// declared over MAX_BODY, too many headers, an unclear length): the same JSON
// shape and CORS headers as every other answer.
Response refusal(const Service& service, const Request& request, int status,
                 const std::string& why);

// The checks a request's fields go through.
bool validCallsign(const std::string& s);
bool validRowId(const std::string& s);

}  // namespace rank

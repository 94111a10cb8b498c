/*
 * Answers the ranking service's requests: registering a callsign, submitting a score, reading the
 * leaderboard and fetching a run record, plus an optional page. The public answer calls handle,
 * which checks path, origin, rate, action and method, and for the two POST actions also the body,
 * before one handler does the work. A score with a run record goes to a verifier and may be
 * answered later through the callback, which the returned flag reports. The cached leaderboard is
 * shared between requests under its mutex, and each newly stored score must invalidate it through
 * scoreStored.
 */
#include "api.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

namespace rank {

using nlohmann::json;

namespace {

// Wall-clock time, for dates that are stored; the leaderboard's expiry uses the steady clock
// instead.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  // Text made up of blanks alone has no first character to cut from and becomes empty.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Callers that need a header exactly once compare this with 1, which rules out both a missing and
// a repeated one.
std::size_t headerCount(const Request& req, const std::string& name) {
  return req.headers.count(name);
}

bool hasHeader(const Request& req, const std::string& name) {
  return req.headers.count(name) > 0;
}

// A missing header and an empty one both give an empty string; hasHeader tells them apart.
std::string headerValue(const Request& req, const std::string& name) {
  const auto it = req.headers.find(name);
  return it == req.headers.end() ? std::string() : it->second;
}

// Replaces a header of the same name whatever its case, so a response can be answered twice
// without doubled headers. verifyScore relies on this when it fills a copy of an earlier response.
void setHeader(Response& res, const std::string& name, const std::string& value) {
  for (auto& [n, v] : res.headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) {
      v = value;
      return;
    }
  res.headers.emplace_back(name, value);
}

void eraseHeader(Response& res, const std::string& name) {
  res.headers.erase(std::remove_if(res.headers.begin(), res.headers.end(),
                                   [&name](const auto& h) {
                                     return strcasecmp(h.first.c_str(), name.c_str()) == 0;
                                   }),
                    res.headers.end());
}

// Takes the finished JSON text, so that leaderboard can send its cached body without building it
// again.
void answerText(Response& res, int status, std::string body) {
  res.status = status;
  setHeader(res, "Cache-Control", "no-store");
  setHeader(res, "X-Content-Type-Options", "nosniff");
  setHeader(res, "Content-Type", "application/json; charset=utf-8");
  res.body = std::move(body);
}

void answer(Response& res, int status, const json& body) {
  // Invalid UTF-8 is replaced instead of throwing. Some answers repeat text from the request, such
  // as a header name in preflight, and an exception would turn them into a 503.
  answerText(res, status, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Headers already set stay in place, so Retry-After, Allow and the CORS headers can be added
// before the refusal.
void refuse(Response& res, int status, const std::string& why) {
  answer(res, status, json{{"ok", false}, {"error", why}});
}

bool originAllowed(const Service& s, const std::string& origin) {
  const auto& list = s.config.allowedOrigins;
  return std::find(list.begin(), list.end(), origin) != list.end();
}

// Browsers send Origin with every cross-origin request; a request without one
// did not come from another page, and CORS has nothing to say about it.
bool corsPasses(const Service& s, const Request& req, Response& res) {
  if (!hasHeader(req, "Origin")) return true;
  // A repeated Origin names no single page to answer, so it fails.
  if (headerCount(req, "Origin") != 1) return false;
  const std::string origin = headerValue(req, "Origin");
  if (!originAllowed(s, origin)) return false;
  // The header can name just one origin, so the request's own is sent back once it is found in the
  // list. Vary tells caches that the answer depends on it.
  setHeader(res, "Access-Control-Allow-Origin", origin);
  setHeader(res, "Vary", "Origin");
  return true;
}

enum class Action { Register, Score, Leaderboard, Run, Unknown };

Action actionOf(const Request& req) {
  // A repeated action parameter counts as unknown rather than letting one of the values win.
  if (req.params.count("action") != 1) return Action::Unknown;
  const std::string a = req.params.find("action")->second;
  if (a == "register") return Action::Register;
  if (a == "score") return Action::Score;
  if (a == "leaderboard") return Action::Leaderboard;
  if (a == "run") return Action::Run;
  return Action::Unknown;
}

// Unknown would map to POST here, but handle refuses it before asking.
const char* methodFor(Action a) {
  return a == Action::Leaderboard || a == Action::Run ? "GET" : "POST";
}

// The preflight of a JSON POST or a GET: only those methods, only Content-Type.
void preflight(const Request& req, Response& res) {
  const auto deny = [&res](const std::string& why) {
    // corsPasses has already set this header by the time preflight runs.
    eraseHeader(res, "Access-Control-Allow-Origin");  // a refused preflight allows nothing
    refuse(res, 403, why);
  };
  const std::string method = headerValue(req, "Access-Control-Request-Method");
  if (method != "GET" && method != "POST") return deny("method not allowed by CORS");
  std::string headers = lower(headerValue(req, "Access-Control-Request-Headers"));
  // The bound includes the end of the text, so the last name is handled as well; a missing comma
  // counts as one at the end. For "content-type, x-a" the pieces are "content-type" and " x-a",
  // and the second is refused. An empty list gives one empty piece, which is skipped.
  for (std::size_t at = 0; at <= headers.size();) {
    const std::size_t comma = std::min(headers.find(',', at), headers.size());
    const std::string name = trim(headers.substr(at, comma - at));
    if (!name.empty() && name != "content-type") return deny("header not allowed by CORS: " + name);
    at = comma + 1;
  }
  res.status = 204;
  setHeader(res, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  setHeader(res, "Access-Control-Allow-Headers", "Content-Type");
  // Browsers may reuse this permission for ten minutes.
  setHeader(res, "Access-Control-Max-Age", "600");
  setHeader(res, "Cache-Control", "no-store");
}

bool jsonContentType(const Request& req) {
  if (headerCount(req, "Content-Type") != 1) return false;
  const std::string type = headerValue(req, "Content-Type");
  // Parameters after the semicolon and letter case are ignored: "Application/JSON; charset=utf-8"
  // passes. Without a semicolon the whole value is compared.
  return lower(trim(type.substr(0, type.find(';')))) == "application/json";
}

// A whole number within [low, high], or nothing.
std::optional<int64_t> wholeNumber(const json& body, const char* field, int64_t low, int64_t high) {
  const auto it = body.find(field);
  if (it == body.end()) return std::nullopt;
  int64_t v;
  // The unsigned case must come first, because is_number_integer is true for unsigned values too
  // and a value above the int64_t range would change when read as signed. The comparison with high
  // is made before the cast for the same reason, which requires high not to be negative.
  if (it->is_number_unsigned()) {
    const uint64_t u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(high)) return std::nullopt;
    v = static_cast<int64_t>(u);
  } else if (it->is_number_integer()) {
    v = it->get<int64_t>();
  } else {
    // Numbers written with a fraction or exponent end here, even whole ones such as 5.0.
    return std::nullopt;
  }
  if (v < low || v > high) return std::nullopt;
  return v;
}

// A missing field and one of another type both give nothing, while an empty string is returned for
// the caller to judge.
std::optional<std::string> text(const json& body, const char* field) {
  const auto it = body.find(field);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Takes 1 to 32 ASCII characters. The plain range comparisons do not depend on the locale.
bool validVersion(const std::string& v) {
  return !v.empty() && v.size() <= 32 && std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+';
  });
}

void registerCallsign(Service& s, const Request& req, const json& body, Response& res) {
  const auto name = text(body, "name");
  if (!name || !validCallsign(*name)) return refuse(res, 400, "invalid name");
  const auto version = text(body, "version");
  if (!version || !validVersion(*version)) return refuse(res, 400, "invalid version");
  Registration r;
  r.name = *name;
  r.version = *version;
  r.address = req.remoteAddr;
  r.country = s.countries.country(req.remoteAddr);
  r.dateMs = nowMs();
  // One clock reading serves both the registration's date and the limit lying retentionMs before
  // it.
  s.store.addRegistration(r, r.dateMs - s.config.retentionMs);
  answer(res, 200, json{{"ok", true}, {"country", r.country}});
}

// Call this after the row is stored. Called earlier, a reader could load the old rows under the
// new generation and cache them. An empty body makes the next reader rebuild the table, and the
// new generation stops a reader already at work from caching what it loaded before.
void scoreStored(Service& s) {
  std::lock_guard<std::mutex> lock(s.board.mutex);
  s.board.body.clear();
  ++s.board.generation;
}

// The pointer leads into the service's own list and is kept in the job, so that list must not
// change while jobs are waiting.
const Replayer* replayerFor(const Service& s, const std::string& buildId) {
  for (const Replayer& r : s.verification.replayers)
    if (r.buildId == buildId) return &r;
  return nullptr;
}

// The row's run record, checked as far as it can be without replaying it,
// then replayed on a verifier. True when the answer comes later, through
// `later`; `res` is then the one to give if the wait passes first.
bool verifyScore(Service& s, const ScoreEntry& row, const json& run, Response& res, Later later) {
  // The comma form fills the response and then returns false, meaning that the answer is already
  // complete.
  if (!run.is_string()) return refuse(res, 422, "the run record is not a base64 string"), false;
  const std::string& base64 = run.get_ref<const std::string&>();
  // Measures the text before decoding it. Base64 turns each started group of 3 bytes into 4
  // characters, so a cap of 100 bytes would allow 102 / 3 * 4 = 136 characters.
  if (base64.size() > (MAX_RUN_BYTES + 2) / 3 * 4) {
    refuse(res, 422,
           "the run record is over the cap of " + std::to_string(MAX_RUN_BYTES) + " bytes");
    return false;
  }
  const auto record = decodeBase64(base64);
  if (!record) return refuse(res, 422, "the run record is not base64"), false;
  std::string why;
  const auto header = readRecordHeader(*record, why);
  if (!header) return refuse(res, 422, why), false;
  const Replayer* replayer = replayerFor(s, header->buildId);
  // A build without a replayer and a service without a verifier get the same answer, since neither
  // can replay the record.
  if (replayer == nullptr || s.verification.verifier == nullptr)
    return refuse(res, 422, "unknown core build"), false;
  // The record's own header must agree with the submitted row, so a run cannot be sent in for
  // another callsign or starting sector.
  if (header->callsign != row.name)
    return refuse(res, 422, "the record was flown under another callsign"), false;
  if (header->start != row.start)
    return refuse(res, 422, "the record starts at another sector"), false;
  // A row sent again (its first answer lost or queued) is not replayed again.
  if (const auto stored = s.store.findScore(row.id)) {
    answer(res, 200, json{{"ok", true}, {"verified", stored->verified}});
    return false;
  }
  VerifyJob job;
  job.row = row;
  job.record = *record;
  job.base64 = base64;
  job.replayer = replayer;
  // May run after this function has returned, so it holds copies of the response and the callback.
  // The copy is taken before the queued answer is written and already carries the CORS headers.
  // The service is held by reference and must outlive the job.
  job.done = [&s, res, later](const Outcome& outcome) {
    Response done = res;
    if (outcome.kind == Outcome::Kind::Verified) {
      // Drops the cached table before answering, so a client that reads the leaderboard after this
      // answer does not get the old cached copy.
      scoreStored(s);
      answer(done, 200, json{{"ok", true}, {"verified", true}});
    } else if (outcome.kind == Outcome::Kind::Refused) {
      refuse(done, 422, outcome.reason);
    } else {
      refuse(done, 503, "storage unavailable");
    }
    later(done);
  };
  // A job that was not accepted is answered at once with 503, so the caller must not wait for the
  // callback.
  if (!s.verification.verifier->submit(std::move(job)))
    return refuse(res, 503, "too many records wait for verification"), false;
  answer(res, 200, json{{"ok", true}, {"verified", false}, {"queued", true}});
  return true;
}

// True when the answer comes later (see verifyScore).
bool submitScore(Service& s, const Request& req, const json& body, Response& res, Later later) {
  ScoreEntry e;
  const auto id = text(body, "id");
  if (!id || !validRowId(*id)) return refuse(res, 400, "invalid id"), false;
  const auto name = text(body, "name");
  if (!name || !validCallsign(*name)) return refuse(res, 400, "invalid name"), false;
  const auto score = wholeNumber(body, "score", 1, MAX_SCORE);
  if (!score) return refuse(res, 400, "invalid score"), false;
  const auto level = wholeNumber(body, "level", 1, MAX_LEVEL);
  if (!level) return refuse(res, 400, "invalid level"), false;
  // The upper limit is the level just read, so level has to be checked first: with level 3, a
  // start of 4 is refused.
  const auto start = wholeNumber(body, "start", 1, *level);
  if (!start) return refuse(res, 400, "invalid start"), false;
  e.id = *id;
  e.name = *name;
  e.score = *score;
  e.start = *start;
  e.level = *level;
  // Country and date come from the connection and the server's clock, not from the body.
  e.country = s.countries.country(req.remoteAddr);
  e.dateMs = nowMs();
  // The presence of the field decides, not its value: a null run still goes to verifyScore and is
  // refused there as not being a string.
  if (const auto run = body.find("run"); run != body.end())
    return verifyScore(s, e, *run, res, std::move(later));
  // Reached just for rows without a run record, which cannot be verified.
  if (s.verification.required) return refuse(res, 403, "verification required"), false;
  // A repeated id is already stored: the answer is the same.
  if (s.store.addScore(e) == Added::New) scoreStored(s);
  answer(res, 200, json{{"ok", true}, {"verified", false}});
  return false;
}

bool validRunKey(const std::string& key) {
  return key.size() == 16 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void runRecord(Service& s, const Request& req, Response& res) {
  const auto it = req.params.find("run");
  const std::string key = it == req.params.end() ? std::string() : it->second;
  // A malformed key is not looked up, and gets the same 404 as a key with no record.
  const auto record = validRunKey(key) ? s.store.runRecord(key) : std::nullopt;
  if (!record) return refuse(res, 404, "no such run");
  answer(res, 200, json{{"ok", true}, {"run", *record}});
}

// The mutex is held to read and to write the cache but not while the rows are loaded, so a slow
// store does not block other requests. Several readers may therefore build the same table at once.
void leaderboard(Service& s, Response& res) {
  using Clock = std::chrono::steady_clock;
  uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(s.board.mutex);
    // The body is copied while the lock is held, because scoreStored may clear it at any other
    // moment.
    if (!s.board.body.empty() && Clock::now() < s.board.until)
      return answerText(res, 200, s.board.body);
    // Must be read before the rows are loaded, or a score stored in between would go unnoticed.
    generation = s.board.generation;
  }
  json rows = json::array();
  for (const ScoreEntry& e : s.store.top(TABLE_ROWS)) {
    json row = {{"name", e.name},        {"score", e.score},     {"start", e.start},
                {"level", e.level},      {"country", e.country}, {"date", e.dateMs},
                {"verified", e.verified}};
    // The key is sent just for rows whose record was kept, so its absence tells the client that
    // there is no run to fetch.
    if (e.runKept) row["run"] = e.runKey;
    rows.push_back(std::move(row));
  }
  answer(res, 200, json{{"ok", true}, {"rows", rows}});
  std::lock_guard<std::mutex> lock(s.board.mutex);
  // If a score came in while the rows were loading, say generation 7 became 8, this reader still
  // gets its table but does not cache it.
  if (s.board.generation == generation) {
    s.board.body = res.body;
    s.board.until = Clock::now() + LEADERBOARD_FRESH;
  }
}

void servePage(const Service& s, const Request& req, Response& res) {
  if (req.method != "GET" && req.method != "HEAD") return refuse(res, 405, "method not allowed");
  res.status = 200;
  setHeader(res, "Cache-Control", "no-store");
  setHeader(res, "X-Content-Type-Options", "nosniff");
  setHeader(res, "Content-Type", "text/html; charset=utf-8");
  res.body = s.config.page;
}

// True when the answer comes later (see verifyScore).
bool handle(Service& s, const Request& req, Response& res, Later later) {
  // An empty page setting turns page serving off, and these paths then fall through to the path
  // check below.
  if (!s.config.page.empty() && (req.path == "/" || req.path == "/game.html"))
    return servePage(s, req, res), false;
  if (req.path != API_PATH) return refuse(res, 404, "not found"), false;
  if (!corsPasses(s, req, res)) return refuse(res, 403, "origin not allowed"), false;
  if (req.method == "OPTIONS") return preflight(req, res), false;
  if (const int wait = s.limiter.take(req.remoteAddr); wait > 0) {
    setHeader(res, "Retry-After", std::to_string(wait));
    return refuse(res, 429, "too many requests"), false;
  }
  const Action action = actionOf(req);
  if (action == Action::Unknown) return refuse(res, 400, "unknown action"), false;
  if (req.method != methodFor(action)) {
    setHeader(res, "Allow", std::string(methodFor(action)) + ", OPTIONS");
    return refuse(res, 405, "method not allowed"), false;
  }
  if (action == Action::Leaderboard) return leaderboard(s, res), false;
  if (action == Action::Run) return runRecord(s, req, res), false;
  if (!jsonContentType(req))
    return refuse(res, 415, "content type must be application/json"), false;
  if (req.body.size() > bodyLimit(req)) return refuse(res, 413, "body too large"), false;
  // With exceptions turned off, bad JSON gives a discarded value. Valid JSON that is not an object
  // is refused as well, since the handlers look up fields by name.
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return refuse(res, 400, "malformed JSON"), false;
  if (action == Action::Register) return registerCallsign(s, req, body, res), false;
  return submitScore(s, req, body, res, std::move(later));
}

}  // namespace

// Takes 5 to 8 capital ASCII letters: "ALPHA" passes, "Alpha" and "ACE" do not.
bool validCallsign(const std::string& s) {
  return s.size() >= 5 && s.size() <= 8 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool validRowId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Orders names without regard to case, so a container using it treats "Origin" and "origin" as the
// same key.
bool NameLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

Reply answer(Service& service, const Request& request, Later later) {
  Reply reply;
  try {
    reply.deferred = handle(service, request, reply.response, std::move(later));
  } catch (const std::exception&) {
    // Starts from an empty reply, so neither headers from the failed attempt nor a deferred flag
    // remain.
    reply = Reply{};
    refuse(reply.response, 503, "storage unavailable");
  }
  return reply;
}

std::size_t bodyLimit(const Request& request) {
  const auto action = request.params.find("action");
  // A repeated action gets the smaller limit, in line with actionOf. The count is tested first, so
  // the iterator is not read when the parameter is missing.
  const bool score = request.params.count("action") == 1 && action->second == "score";
  return score ? MAX_SCORE_BODY : MAX_BODY;
}

Response refusal(const Service& service, const Request& request, int status,
                 const std::string& why) {
  Response res;
  // Called for the headers it sets; its result is not needed, because the request is refused
  // either way.
  corsPasses(service, request, res);
  refuse(res, status, why);
  return res;
}

}  // namespace rank

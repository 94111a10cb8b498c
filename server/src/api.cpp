#include "api.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace rank {

using nlohmann::json;

namespace {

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
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  answer(res, status, json{{"ok", false}, {"error", why}});
}

bool originAllowed(const Service& s, const std::string& origin) {
  const auto& list = s.config.allowedOrigins;
  return std::find(list.begin(), list.end(), origin) != list.end();
}

// Browsers send Origin with every cross-origin request; a request without one
// did not come from another page, and CORS has nothing to say about it.
bool corsPasses(const Service& s, const httplib::Request& req, httplib::Response& res) {
  if (!req.has_header("Origin")) return true;
  if (req.get_header_value_count("Origin") != 1) return false;
  const std::string origin = req.get_header_value("Origin");
  if (!originAllowed(s, origin)) return false;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
  return true;
}

enum class Action { Register, Score, Leaderboard, Unknown };

Action actionOf(const httplib::Request& req) {
  if (req.get_param_value_count("action") != 1) return Action::Unknown;
  const std::string a = req.get_param_value("action");
  if (a == "register") return Action::Register;
  if (a == "score") return Action::Score;
  if (a == "leaderboard") return Action::Leaderboard;
  return Action::Unknown;
}

const char* methodFor(Action a) {
  return a == Action::Leaderboard ? "GET" : "POST";
}

// The preflight of a JSON POST or a GET: only those methods, only Content-Type.
void preflight(const httplib::Request& req, httplib::Response& res) {
  const auto deny = [&res](const std::string& why) {
    res.headers.erase("Access-Control-Allow-Origin");  // a refused preflight allows nothing
    refuse(res, 403, why);
  };
  const std::string method = req.get_header_value("Access-Control-Request-Method");
  if (method != "GET" && method != "POST") return deny("method not allowed by CORS");
  std::string headers = lower(req.get_header_value("Access-Control-Request-Headers"));
  for (std::size_t at = 0; at <= headers.size();) {
    const std::size_t comma = std::min(headers.find(',', at), headers.size());
    const std::string name = trim(headers.substr(at, comma - at));
    if (!name.empty() && name != "content-type") return deny("header not allowed by CORS: " + name);
    at = comma + 1;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", "Content-Type");
  res.set_header("Access-Control-Max-Age", "600");
  res.set_header("Cache-Control", "no-store");
}

bool jsonContentType(const httplib::Request& req) {
  if (req.get_header_value_count("Content-Type") != 1) return false;
  const std::string type = req.get_header_value("Content-Type");
  return lower(trim(type.substr(0, type.find(';')))) == "application/json";
}

// A whole number within [low, high], or nothing.
std::optional<int64_t> wholeNumber(const json& body, const char* field, int64_t low, int64_t high) {
  const auto it = body.find(field);
  if (it == body.end()) return std::nullopt;
  int64_t v;
  if (it->is_number_unsigned()) {
    const uint64_t u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(high)) return std::nullopt;
    v = static_cast<int64_t>(u);
  } else if (it->is_number_integer()) {
    v = it->get<int64_t>();
  } else {
    return std::nullopt;
  }
  if (v < low || v > high) return std::nullopt;
  return v;
}

std::optional<std::string> text(const json& body, const char* field) {
  const auto it = body.find(field);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool validVersion(const std::string& v) {
  return !v.empty() && v.size() <= 32 && std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+';
  });
}

void registerCallsign(Service& s, const httplib::Request& req, const json& body,
                      httplib::Response& res) {
  const auto name = text(body, "name");
  if (!name || !validCallsign(*name)) return refuse(res, 400, "invalid name");
  const auto version = text(body, "version");
  if (!version || !validVersion(*version)) return refuse(res, 400, "invalid version");
  Registration r;
  r.name = *name;
  r.version = *version;
  r.address = req.remote_addr;
  r.country = s.countries.country(req.remote_addr);
  r.dateMs = nowMs();
  s.store.addRegistration(r, r.dateMs - s.config.retentionMs);
  answer(res, 200, json{{"ok", true}, {"country", r.country}});
}

void submitScore(Service& s, const httplib::Request& req, const json& body,
                 httplib::Response& res) {
  ScoreEntry e;
  const auto id = text(body, "id");
  if (!id || !validRowId(*id)) return refuse(res, 400, "invalid id");
  const auto name = text(body, "name");
  if (!name || !validCallsign(*name)) return refuse(res, 400, "invalid name");
  const auto score = wholeNumber(body, "score", 1, MAX_SCORE);
  if (!score) return refuse(res, 400, "invalid score");
  const auto level = wholeNumber(body, "level", 1, MAX_LEVEL);
  if (!level) return refuse(res, 400, "invalid level");
  const auto start = wholeNumber(body, "start", 1, *level);
  if (!start) return refuse(res, 400, "invalid start");
  e.id = *id;
  e.name = *name;
  e.score = *score;
  e.start = *start;
  e.level = *level;
  e.country = s.countries.country(req.remote_addr);
  e.dateMs = nowMs();
  s.store.addScore(e);  // a repeated id is already stored: the answer is the same
  answer(res, 200, json{{"ok", true}});
}

void leaderboard(Service& s, httplib::Response& res) {
  json rows = json::array();
  for (const ScoreEntry& e : s.store.top(TABLE_ROWS))
    rows.push_back({{"name", e.name},
                    {"score", e.score},
                    {"start", e.start},
                    {"level", e.level},
                    {"country", e.country},
                    {"date", e.dateMs}});
  answer(res, 200, json{{"ok", true}, {"rows", rows}});
}

void servePage(const Service& s, const httplib::Request& req, httplib::Response& res) {
  if (req.method != "GET" && req.method != "HEAD") return refuse(res, 405, "method not allowed");
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(s.config.page, "text/html; charset=utf-8");
}

void handle(Service& s, const httplib::Request& req, httplib::Response& res) {
  if (!s.config.page.empty() && (req.path == "/" || req.path == "/game.html"))
    return servePage(s, req, res);
  if (req.path != API_PATH) return refuse(res, 404, "not found");
  if (!corsPasses(s, req, res)) return refuse(res, 403, "origin not allowed");
  if (req.method == "OPTIONS") return preflight(req, res);
  if (const int wait = s.limiter.take(req.remote_addr); wait > 0) {
    res.set_header("Retry-After", std::to_string(wait));
    return refuse(res, 429, "too many requests");
  }
  const Action action = actionOf(req);
  if (action == Action::Unknown) return refuse(res, 400, "unknown action");
  if (req.method != methodFor(action)) {
    res.set_header("Allow", std::string(methodFor(action)) + ", OPTIONS");
    return refuse(res, 405, "method not allowed");
  }
  if (action == Action::Leaderboard) return leaderboard(s, res);
  if (!jsonContentType(req)) return refuse(res, 415, "content type must be application/json");
  if (req.body.size() > MAX_BODY) return refuse(res, 413, "body too large");
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return refuse(res, 400, "malformed JSON");
  if (action == Action::Register) return registerCallsign(s, req, body, res);
  submitScore(s, req, body, res);
}

}  // namespace

bool validCallsign(const std::string& s) {
  return s.size() >= 5 && s.size() <= 8 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool validRowId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void installApi(httplib::Server& server, Service& service) {
  const auto handler = [&service](const httplib::Request& req, httplib::Response& res) {
    try {
      handle(service, req, res);
    } catch (const std::exception&) {
      refuse(res, 503, "storage unavailable");
    }
  };
  const char* const anyPath = "[\\s\\S]*";
  server.Get(anyPath, handler)
      .Post(anyPath, handler)
      .Put(anyPath, handler)
      .Patch(anyPath, handler)
      .Delete(anyPath, handler)
      .Options(anyPath, handler);
  // What the library answers itself (an oversized or unreadable request, an
  // unknown method) gets the same JSON shape and CORS headers.
  const httplib::Server::HandlerWithResponse onError = [&service](const httplib::Request& req,
                                                                  httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    corsPasses(service, req, res);
    const int status = res.status;
    refuse(res, status, status == 413 ? "body too large" : "request refused");
    return httplib::Server::HandlerResponse::Handled;
  };
  server.set_error_handler(onError);
}

}  // namespace rank

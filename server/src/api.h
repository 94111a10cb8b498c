// The ranking protocol over HTTP: one path, three actions, JSON answers with
// ok, CORS for the configured page origins, rate and size limits.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "country.h"
#include "rate_limit.h"
#include "store.h"

namespace rank {

inline constexpr char API_PATH[] = "/vorlixa/api.php";
inline constexpr std::size_t MAX_BODY = 4096;  // a score or a registration is far smaller
inline constexpr int TABLE_ROWS = 100;
inline constexpr int64_t MAX_LEVEL = 1000;
inline constexpr int64_t MAX_SCORE = 9007199254740991;  // what a page's number holds exactly

struct ApiConfig {
  std::vector<std::string> allowedOrigins;
  int64_t retentionMs = 90LL * 24 * 3600 * 1000;
  std::string page;  // the game page served at "/", empty for none
};

// What the handlers share; lives as long as the server.
struct Service {
  ApiConfig config;
  Store& store;
  CountryLookup& countries;
  RateLimiter& limiter;
};

// Routes every request of the server to the service.
void installApi(httplib::Server& server, Service& service);

// The checks a request's fields go through.
bool validCallsign(const std::string& s);
bool validRowId(const std::string& s);

}  // namespace rank

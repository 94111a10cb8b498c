// Requests per client address: a token bucket each, with a burst large enough
// for a client that comes back online and sends its whole queue at once.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace rank {

struct RateLimit {
  double burst = 120;    // requests one address may send back to back
  double perSecond = 2;  // and then, steadily
};

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}
  // Takes one request's token for this address: 0 when it may go ahead, else
  // the whole seconds to wait before the next one will.
  int take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  RateLimit limit_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace rank

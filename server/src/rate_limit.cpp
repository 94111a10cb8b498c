/*
 * Grants or delays requests by address under one mutex, refilling a bucket from elapsed time only
 * when it is looked at.
 */
#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace rank {

namespace {
// Buckets kept before full ones (addresses that have been quiet) are dropped.
constexpr std::size_t MAX_BUCKETS = 100000;
}  // namespace

int RateLimiter::take(const std::string& address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto refill = [&](Bucket& b) {
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(limit_.burst, b.tokens + std::max(0.0, seconds) * limit_.perSecond);
    b.last = now;
  };
  if (buckets_.size() >= MAX_BUCKETS) {
    // A full bucket equals the one a new address gets, so erasing it changes no answer.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second);
      it = it->second.tokens >= limit_.burst ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{limit_.burst, now});
  Bucket& b = it->second;
  if (!fresh) refill(b);
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // With 0.5 tokens left at 2 per second the wait is 0.25 s, rounded up to 1.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / limit_.perSecond)));
}

}  // namespace rank

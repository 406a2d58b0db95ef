#pragma once
// A rate with a burst: `rate` events per second on average, up to `burst` at
// once after a quiet spell. Cheap enough to check on every datagram; not
// locked, its owner (the relay's one thread) is the only user.
#include <algorithm>
#include <cstdint>

namespace openride::services {

class TokenBucket {
 public:
  /// Starts full, so a newcomer's first burst passes.
  bool take(std::int64_t nowMs, double rate, double burst) {
    if (lastMs_ == kNever) tokens_ = burst;
    else tokens_ = std::min(burst, tokens_ + static_cast<double>(nowMs - lastMs_) * rate / 1000.0);
    lastMs_ = nowMs;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }
  /// True once the bucket has refilled to `burst`: nothing to remember about its owner.
  bool full(std::int64_t nowMs, double rate, double burst) const {
    return lastMs_ == kNever ||
           tokens_ + static_cast<double>(nowMs - lastMs_) * rate / 1000.0 >= burst;
  }

 private:
  static constexpr std::int64_t kNever = INT64_MIN;
  double tokens_ = 0.0;
  std::int64_t lastMs_ = kNever;
};

}  // namespace openride::services

#pragma once
// Counts events per key over a sliding window: failed join codes (short
// enough to type, so only this limit keeps them from being found by trying),
// sign-ins per address and lobbies per player.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "services/FleetState.h"

namespace openride::services {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(int limit, double windowSeconds) : limit_(limit), window_(windowSeconds) {}

  /// Counts in `shared` from now on, under `name`, so every instance of a
  /// fleet holds a key to one limit between them.
  void share(SharedRates& shared, std::string name) {
    shared_ = &shared;
    name_ = std::move(name) + ":";
  }

  /// True while `key` has had fewer than the limit's events within the window.
  bool allows(const std::string& key);
  void record(const std::string& key);
  /// Records an event for `key` when allows(key); false (and nothing recorded) otherwise.
  bool take(const std::string& key);

 private:
  /// Runs `step` on the shared counts; false when there are none or they failed.
  bool shared(const std::string& key, RateStep step, bool& result);
  void prune(std::deque<Clock::time_point>& events, Clock::time_point now) const;
  bool allowsLocked(const std::string& key);
  void recordLocked(const std::string& key);

  int limit_;
  std::chrono::duration<double> window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
  int recordsSinceSweep_ = 0;
  SharedRates* shared_ = nullptr;
  std::string name_;
};

}  // namespace openride::services

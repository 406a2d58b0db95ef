#include "services/RateLimiter.h"

namespace openride::services {

void RateLimiter::prune(std::deque<Clock::time_point>& events, Clock::time_point now) const {
  while (!events.empty() && now - events.front() > window_) events.pop_front();
}

bool RateLimiter::allows(const std::string& key) {
  if (shared_) return shared_->rate(name_ + key, limit_, window_.count(), RateStep::Check);
  std::lock_guard lock(mutex_);
  return allowsLocked(key);
}

void RateLimiter::record(const std::string& key) {
  if (shared_) {
    shared_->rate(name_ + key, limit_, window_.count(), RateStep::Record);
    return;
  }
  std::lock_guard lock(mutex_);
  recordLocked(key);
}

bool RateLimiter::take(const std::string& key) {
  if (shared_) return shared_->rate(name_ + key, limit_, window_.count(), RateStep::Take);
  std::lock_guard lock(mutex_);
  if (!allowsLocked(key)) return false;
  recordLocked(key);
  return true;
}

bool RateLimiter::allowsLocked(const std::string& key) {
  auto it = events_.find(key);
  if (it == events_.end()) return true;
  prune(it->second, Clock::now());
  return static_cast<int>(it->second.size()) < limit_;
}

void RateLimiter::recordLocked(const std::string& key) {
  const auto now = Clock::now();
  events_[key].push_back(now);
  // Drop keys whose window has passed now and then, so memory follows the
  // number of recent offenders, not of every key ever seen.
  if (++recordsSinceSweep_ >= 1024) {
    recordsSinceSweep_ = 0;
    for (auto it = events_.begin(); it != events_.end();) {
      prune(it->second, now);
      it = it->second.empty() ? events_.erase(it) : std::next(it);
    }
  }
}

}  // namespace openride::services

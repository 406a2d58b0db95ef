#include "services/RateLimiter.h"

#include <atomic>

#include "services/ServiceClock.h"
#include "services/ServiceLog.h"

namespace openride::services {
namespace {

// While the shared counts cannot be reached, each instance counts on its own
// rather than refusing every sign-in; the log says so once a minute.
void sharedCountsFailed(const std::exception& e) {
  static std::atomic<std::int64_t> lastSaidMs{0};
  const std::int64_t now = nowMs();
  std::int64_t last = lastSaidMs;
  if (now - last >= 60000 && lastSaidMs.compare_exchange_strong(last, now))
    logLine("limits: shared counts unreachable, counting here meanwhile: ", e.what());
}

}  // namespace

bool RateLimiter::shared(const std::string& key, RateStep step, bool& result) {
  if (!shared_) return false;
  try {
    result = shared_->rate(name_ + key, limit_, window_.count(), step);
    return true;
  } catch (const std::exception& e) {
    sharedCountsFailed(e);
    return false;
  }
}

void RateLimiter::prune(std::deque<Clock::time_point>& events, Clock::time_point now) const {
  while (!events.empty() && now - events.front() > window_) events.pop_front();
}

bool RateLimiter::allows(const std::string& key) {
  if (bool result = false; shared(key, RateStep::Check, result)) return result;
  std::lock_guard lock(mutex_);
  return allowsLocked(key);
}

void RateLimiter::record(const std::string& key) {
  if (bool result = false; shared(key, RateStep::Record, result)) return;
  std::lock_guard lock(mutex_);
  recordLocked(key);
}

bool RateLimiter::take(const std::string& key) {
  if (bool result = false; shared(key, RateStep::Take, result)) return result;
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

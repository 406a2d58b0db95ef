#pragma once
// Hands work from I/O threads to the main thread: platform code posts, the
// engine runs what was posted once per frame. The only lock in the engine.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace openride {

class MainThreadQueue {
 public:
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
  }
  /// Runs everything posted so far, on the calling (main) thread.
  void drain() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(pending_);
    }
    for (auto& fn : now) fn();
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace openride

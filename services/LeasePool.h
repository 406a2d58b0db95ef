#pragma once
// A fixed set of connections shared by a server's threads: each thread leases
// one for one store call and gives it back at the end of its scope.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace openride::services {

template <class Connection>
class LeasePool {
 public:
  /// `onReturn` runs on each connection as it comes back (to undo a failed call's state).
  using OnReturn = void (*)(Connection&);
  explicit LeasePool(OnReturn onReturn = nullptr) : onReturn_(onReturn) {}

  void add(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    ++size_;
  }
  bool empty() const { return size_ == 0; }

  class Lease {
   public:
    Lease(LeasePool& pool, std::unique_ptr<Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    ~Lease() {
      if (connection_) pool_->giveBack(std::move(connection_));
    }
    Lease(Lease&&) = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return connection_.get(); }
    Connection& operator*() { return *connection_; }

   private:
    LeasePool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  /// Waits for a free connection.
  Lease lease() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }

 private:
  void giveBack(std::unique_ptr<Connection> connection) {
    if (onReturn_) onReturn_(*connection);
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(std::move(connection));
    }
    freed_.notify_one();
  }

  OnReturn onReturn_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t size_ = 0;
};

}  // namespace openride::services

#pragma once
// An asynchronous result that completes on the main thread. The producer
// (platform code, possibly on its own thread) completes a TaskSource; the
// consumer awaits the Task in a routine or attaches a continuation.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/time/MainThreadQueue.h"
#include "core/time/Result.h"

namespace openride {

std::shared_ptr<MainThreadQueue> currentCompletionQueue();

template <class T>
struct TaskState {
  std::optional<Result<T>> result;  // main thread only
  std::vector<std::function<void(const Result<T>&)>> continuations;
  std::weak_ptr<MainThreadQueue> queue;

  void finish(Result<T> r) {
    if (result) return;  // the first completion wins
    result.emplace(std::move(r));
    auto conts = std::move(continuations);
    continuations.clear();
    for (auto& c : conts) c(*result);
  }
};

template <class T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<TaskState<T>> s) : state_(std::move(s)) {}
  /// A task that is already complete.
  static Task ready(Result<T> r) {
    auto s = std::make_shared<TaskState<T>>();
    s->finish(std::move(r));
    return Task(s);
  }

  bool valid() const { return state_ != nullptr; }
  bool done() const { return state_ && state_->result.has_value(); }
  /// Only once done().
  const Result<T>& result() const { return *state_->result; }
  /// Runs `fn` on the main thread when the task completes (at once if it has).
  void then(std::function<void(const Result<T>&)> fn) const {
    if (done()) fn(*state_->result);
    else state_->continuations.push_back(std::move(fn));
  }
  const std::shared_ptr<TaskState<T>>& state() const { return state_; }

 private:
  std::shared_ptr<TaskState<T>> state_;
};

/// The producing side. complete()/fail() may be called from any thread: the
/// result is delivered through the engine's completion queue, or at once when
/// no engine is running.
template <class T>
class TaskSource {
 public:
  TaskSource() : state_(std::make_shared<TaskState<T>>()) { state_->queue = currentCompletionQueue(); }

  Task<T> task() const { return Task<T>(state_); }
  void complete(T value) { deliver(Result<T>(std::move(value))); }
  void fail(Error error) { deliver(Result<T>(std::move(error))); }
  void fail(std::string kind, std::string message, int status = 0) {
    fail(Error{std::move(kind), std::move(message), status});
  }
  void deliver(Result<T> r) {
    auto state = state_;
    if (auto q = state->queue.lock()) {
      auto shared = std::make_shared<Result<T>>(std::move(r));
      q->post([state, shared] { state->finish(std::move(*shared)); });
    } else {
      state->finish(std::move(r));
    }
  }

 private:
  std::shared_ptr<TaskState<T>> state_;
};

}  // namespace openride

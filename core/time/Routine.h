#pragma once
// Timed routines: C++20 coroutines started on a component, that wait for game
// seconds, real seconds, the next frame, a condition or a Task between steps.
//
//   Routine Blinker::blink() {
//     for (;;) { toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   startRoutine(blink());
//
// A routine runs at once up to its first wait, then resumes in the routines
// stage of a later frame. It ends when it returns, when stopped, or when its
// component's object is deactivated or destroyed.
#include <coroutine>
#include <functional>
#include <memory>

#include "core/time/Task.h"

namespace openride {

struct RoutineWait {
  enum class Kind { None, GameTime, RealTime, NextFrame, Condition };
  Kind kind = Kind::None;
  double until = 0;                  // GameTime / RealTime deadline
  std::uint64_t setOnFrame = 0;      // waits never end on the frame they began
  std::function<bool()> condition;   // Condition
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle handle() const { return handle_; }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

namespace detail {
std::uint64_t currentFrame();
double currentGameTime();
double currentRealTime();
}  // namespace detail

/// Resumes after `seconds` of game time (stalls while the time scale is 0).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {RoutineWait::Kind::GameTime, detail::currentGameTime() + seconds, detail::currentFrame(), {}};
  }
  void await_resume() const noexcept {}
};

/// Resumes after `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w = {RoutineWait::Kind::RealTime, detail::currentRealTime() + seconds, detail::currentFrame(), {}};
  }
  void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = {RoutineWait::Kind::NextFrame, 0, detail::currentFrame(), {}};
  }
  void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which `condition` holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = {RoutineWait::Kind::Condition, 0, detail::currentFrame(), condition};
  }
  void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which `condition` no longer holds.
struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    auto c = condition;
    h.promise().wait = {RoutineWait::Kind::Condition, 0, detail::currentFrame(), [c] { return !c(); }};
  }
  void await_resume() const noexcept {}
};

/// `Result<T> r = co_await task;` inside a routine: resumes once the task completed.
template <class T>
struct TaskAwaiter {
  Task<T> task;
  bool await_ready() const noexcept { return task.done(); }
  void await_suspend(Routine::Handle h) const {
    auto state = task.state();
    h.promise().wait = {RoutineWait::Kind::Condition, 0, detail::currentFrame(),
                        [state] { return state && state->result.has_value(); }};
  }
  Result<T> await_resume() const { return task.result(); }
};

template <class T>
TaskAwaiter<T> operator co_await(Task<T> task) {
  return TaskAwaiter<T>{std::move(task)};
}

}  // namespace openride

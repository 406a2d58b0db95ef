/*
 * Drives coroutines and delayed named calls on behalf of components. A routine runs to its first
 * wait inside start; resumeReady then resumes it in later frames once its wait has ended, while
 * runDueCalls handles the named calls separately. Stopping or cancelling only sets a flag, because
 * the request may come from code the scheduler is itself running. For routines, depth_ and
 * running_ track that nesting and sweep does the erasing.
 */
#include "core/time/RoutineScheduler.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "core/time/Time.h"

namespace openride {

void Routine::promise_type::unhandled_exception() {
  // Rethrowing recovers the exception's type for the log. Nothing escapes, so the coroutine
  // reaches its final suspend and counts as done.
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("routine ended by an exception: ", e.what());
  } catch (...) {
    log::error("routine ended by an unknown exception");
  }
}

namespace detail {
std::uint64_t currentFrame() { return Engine::hasCurrent() ? Engine::current().time().frameCount() : 0; }
double currentGameTime() { return Engine::hasCurrent() ? Engine::current().time().now() : 0; }
double currentRealTime() { return Engine::hasCurrent() ? Engine::current().time().realNow() : 0; }
}  // namespace detail

RoutineScheduler::~RoutineScheduler() = default;

// The entry is listed before the first resume, so stopAll called from within that first step finds
// it. The returned token points into a heap-allocated Entry, so it survives growth of entries_ but
// not the sweep that removes the entry. Null means the routine was empty or finished without
// waiting.
Routine* RoutineScheduler::start(Component& owner, Routine routine) {
  if (!routine.handle()) return nullptr;
  auto entry = std::make_unique<Entry>();
  entry->routine = std::move(routine);
  entry->owner = Ref<Component>(owner);
  entry->ownerAddress = &owner;
  Entry* e = entry.get();
  entries_.push_back(std::move(entry));
  Entry* outer = running_;
  running_ = e;
  ++depth_;
  e->routine.handle().resume();
  --depth_;
  running_ = outer;
  if (e->routine.handle().done()) {
    e->stopped = true;
    if (depth_ == 0) sweep();
    return nullptr;
  }
  return &e->routine;
}

void RoutineScheduler::stop(Routine* token) {
  for (auto& e : entries_) {
    if (&e->routine == token) e->stopped = true;
  }
  if (depth_ == 0) sweep();
}

void RoutineScheduler::stopAll(const Component& owner) {
  for (auto& e : entries_) {
    if (e->ownerAddress == &owner) e->stopped = true;
  }
  if (depth_ == 0) sweep();
}

bool RoutineScheduler::ready(const RoutineWait& w, const TimeState& time) const {
  // A zero-second wait set in frame 10 therefore ends in frame 11 at the earliest.
  if (time.frameCount() <= w.setOnFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameTime: return time.now() >= w.until;
    case RoutineWait::Kind::RealTime: return time.realNow() >= w.until;
    case RoutineWait::Kind::Condition: return !w.condition || w.condition();
  }
  return true;
}

void RoutineScheduler::resumeReady(const TimeState& time) {
  // Routines started during this pass already ran to their first wait.
  std::size_t n = entries_.size();
  // A non-zero depth keeps stop, stopAll and nested starts from sweeping, so the indices below
  // stay valid.
  ++depth_;
  for (std::size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->stopped) continue;
    Component* owner = e->owner.get();
    if (!owner || owner->object().destroyRequested() || !owner->object().isActiveInTree()) {
      e->stopped = true;
      continue;
    }
    if (!ready(e->routine.handle().promise().wait, time)) continue;
    Entry* outer = running_;
    running_ = e;
    e->routine.handle().resume();
    running_ = outer;
    if (e->routine.handle().done()) e->stopped = true;
  }
  --depth_;
  sweep();
}

// Erasing an entry destroys its coroutine frame, which must not happen while that coroutine is
// executing, so the running one is left for a later sweep.
void RoutineScheduler::sweep() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [this](const std::unique_ptr<Entry>& e) { return e->stopped && e.get() != running_; }),
                 entries_.end());
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) { return !e->stopped; }));
}

// `due` is an absolute game time, and a `repeat` of zero or less means a single call.
void RoutineScheduler::invoke(Component& owner, const std::string& op, double due, float repeat) {
  calls_.push_back({Ref<Component>(owner), &owner, op, due, repeat, false});
}

void RoutineScheduler::cancelInvoke(const Component& owner, const std::string* op) {
  for (auto& c : calls_) {
    if (c.ownerAddress == &owner && (!op || c.op == *op)) c.cancelled = true;
  }
}

bool RoutineScheduler::isInvoking(const Component& owner, const std::string* op) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
    return !c.cancelled && c.ownerAddress == &owner && c.owner.alive() && (!op || c.op == *op);
  });
}

void RoutineScheduler::runDueCalls(const TimeState& time) {
  // Calls added during this pass wait for the next one, even if already due.
  std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled || time.now() < calls_[i].due) continue;
    Component* owner = calls_[i].owner.get();
    if (!owner || owner->object().destroyRequested()) {
      calls_[i].cancelled = true;
      continue;
    }
    std::string op = calls_[i].op;
    // Advancing from `due` rather than from now avoids drift: due 1.0, repeat 0.5, run at 1.2
    // gives 1.5. Updating before the call lets the operation cancel its own repeats.
    if (calls_[i].repeat > 0) calls_[i].due += calls_[i].repeat;
    else calls_[i].cancelled = true;
    // May add calls: calls_ can grow, so index again after.
    if (Result<Done> called = owner->callOperation(op); !called) log::error(called.message());
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return c.cancelled; }),
               calls_.end());
}

}  // namespace openride

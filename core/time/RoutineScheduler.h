#pragma once
// Keeps the running routines and the delayed named calls, and resumes them
// in the routines stage of the frame.
#include <string>
#include <vector>

#include "core/scene/Handle.h"
#include "core/time/Routine.h"

namespace openride {

class Component;
class TimeState;

class RoutineScheduler {
 public:
  ~RoutineScheduler();

  /// Takes the routine and runs it up to its first wait. Returns a token for
  /// stop(), or nullptr when it finished without waiting.
  Routine* start(Component& owner, Routine routine);
  void stop(Routine* token);
  void stopAll(const Component& owner);
  /// Resumes every routine whose wait is over; drops those of dead or inactive owners.
  void resumeReady(const TimeState& time);
  std::size_t count() const;

  void invoke(Component& owner, const std::string& op, double due, float repeat);
  void cancelInvoke(const Component& owner, const std::string* op);
  bool isInvoking(const Component& owner, const std::string* op) const;
  /// Runs the delayed calls that are due (game time).
  void runDueCalls(const TimeState& time);

 private:
  struct Entry {
    Routine routine;
    Ref<Component> owner;
    const Component* ownerAddress = nullptr;
    bool stopped = false;
  };
  struct DelayedCall {
    Ref<Component> owner;
    const Component* ownerAddress = nullptr;
    std::string op;
    double due = 0;
    float repeat = 0;
    bool cancelled = false;
  };
  bool ready(const RoutineWait& w, const TimeState& time) const;
  void sweep();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<DelayedCall> calls_;
  Entry* running_ = nullptr;
  int depth_ = 0;
};

}  // namespace openride

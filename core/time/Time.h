#pragma once
// The engine's clocks. Game time advances by the scaled frame delta; real
// time by the unscaled one, so a time scale of 0 stops the one and not the
// other. Game code reads them through the static accessors.
#include <cstdint>

namespace openride {

class TimeState {
 public:
  /// Length of one physics step in seconds.
  float physicsStepLength = 0.02f;
  /// Longest game-time delta one frame may advance (seconds); a stall doesn't explode the physics.
  float maximumDelta = 1.0f / 3.0f;

  void beginFrame(float unscaledDelta);
  void beginPhysicsStep();
  void endPhysicsStep();

  float delta() const { return inPhysicsStep_ ? physicsStepLength : delta_; }
  float unscaledDelta() const { return unscaledDelta_; }
  double now() const { return inPhysicsStep_ ? physicsTime_ : time_; }
  double realNow() const { return realTime_; }
  double physicsTime() const { return physicsTime_; }
  float scale() const { return scale_; }
  void setScale(float s) { scale_ = s < 0 ? 0 : s; }
  std::uint64_t frameCount() const { return frameCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

 private:
  float delta_ = 0;
  float unscaledDelta_ = 0;
  double time_ = 0;
  double realTime_ = 0;
  double physicsTime_ = 0;
  float scale_ = 1;
  std::uint64_t frameCount_ = 0;
  bool inPhysicsStep_ = false;
};

/// Static access to the running engine's clocks.
struct Time {
  /// Scaled seconds of this frame; inside a physics step, the step length.
  static float delta();
  static float unscaledDelta();
  /// Seconds per physics step (0.02).
  static float physicsStep();
  /// Game seconds since start (scaled).
  static double now();
  /// Real seconds since start (unscaled).
  static double realNow();
  static float scale();
  static void setScale(float s);
  static std::uint64_t frameCount();
};

}  // namespace openride

/*
 * Moves the clocks that TimeState keeps and forwards the static Time calls to the current engine's
 * instance; between beginPhysicsStep and endPhysicsStep, delta() and now() read the physics clock
 * instead of the frame's.
 */
#include "core/time/Time.h"

#include <algorithm>

#include "core/scene/Engine.h"

namespace openride {

void TimeState::beginFrame(float unscaledDelta) {
  ++frameCount_;
  unscaledDelta_ = std::max(0.0f, unscaledDelta);
  realTime_ += unscaledDelta_;
  // The cap comes before the scale: a 0.5 s frame at scale 2 gives about 0.333 * 2 = 0.667 s of
  // game time.
  delta_ = std::min(unscaledDelta_, maximumDelta) * scale_;
  time_ += delta_;
}

void TimeState::beginPhysicsStep() { inPhysicsStep_ = true; }

void TimeState::endPhysicsStep() {
  physicsTime_ += physicsStepLength;
  inPhysicsStep_ = false;
}

float Time::delta() { return Engine::current().time().delta(); }
float Time::unscaledDelta() { return Engine::current().time().unscaledDelta(); }
float Time::physicsStep() { return Engine::current().time().physicsStepLength; }
double Time::now() { return Engine::current().time().now(); }
double Time::realNow() { return Engine::current().time().realNow(); }
float Time::scale() { return Engine::current().time().scale(); }
void Time::setScale(float s) { Engine::current().time().setScale(s); }
std::uint64_t Time::frameCount() { return Engine::current().time().frameCount(); }

}  // namespace openride

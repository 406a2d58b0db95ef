/*
 * Moves a pose between the object's transform and the replicated state. The owner captures its
 * transform into the state late in each update, once spawned. On other copies the change handler
 * notes that a target exists, and updates then ease the transform towards the state's value.
 */
#include "core/net/NetTransform.h"

#include <cmath>

#include "core/scene/Transform.h"
#include "core/time/Time.h"

namespace openride::net {

void NetTransform::onCreate() {
  state.addChangeHandler([this](const NetTransformState&, const NetTransformState& now) {
    if (isOwner()) return;
    // The first pose is applied outright; a later gap of exactly snapDistance still glides.
    if (!hasTarget_ || !interpolate || Vec3::distance(transform().position(), now.position) > snapDistance) apply(now);
    hasTarget_ = true;
  });
}

NetTransformState NetTransform::capture() const {
  NetTransformState s;
  s.position = transform().position();
  s.rotation = transform().rotation();
  s.scale = transform().localScale();
  return s;
}

void NetTransform::apply(const NetTransformState& s) {
  transform().setPositionAndRotation(s.position, s.rotation);
  transform().setLocalScale(s.scale);
}

void NetTransform::onUpdate() {
  if (isOwner() || !hasTarget_ || !interpolate) return;
  const NetTransformState& target = state.value();
  // Exponential easing keeps the pace independent of frame rate: at followRate 15, one 0.02 s step
  // or two of 0.01 s both close about 26 % of the gap.
  const float t = 1.0f - std::exp(-followRate * Time::delta());
  transform().setPositionAndRotation(Vec3::lerp(transform().position(), target.position, t),
                                     Quat::slerp(transform().rotation(), target.rotation, t));
  transform().setLocalScale(Vec3::lerp(transform().localScale(), target.scale, t));
}

void NetTransform::onLateUpdate() {
  // Only a spawned owner's copy publishes; the equality rule keeps a still
  // object silent.
  if (isSpawned() && isOwner()) state.set(capture());
}

}  // namespace openride::net

/*
 * Eases a value towards a target as a critically damped spring, for scalars, angles and vectors.
 * Each call limits the gap, advances position and velocity by one decay step, then snaps to the
 * target if it was passed. The velocity reference carries the motion between calls, so each
 * smoothed value needs its own.
 */
#include "core/math/SmoothDamp.h"

namespace openride::math {

namespace {
// exp(-omega·dt) by its polynomial fit, accurate for the small steps of a frame.
float decayFactor(float omega, float deltaTime) {
  float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  if (deltaTime <= 0.0f) return current;
  // A floor on the time keeps omega finite when the caller passes 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float decay = decayFactor(omega, deltaTime);
  float change = current - target;
  float originalTarget = target;
  // The speed limit works by shortening the gap: with smoothTime 1 and maxSpeed 5, going from 0 to
  // 20 aims at 5 in this call.
  float maxChange = maxSpeed * smoothTime;
  change = clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // output now equals originalTarget, so the velocity becomes 0 and the next call starts from
    // rest.
    velocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  // From 350 towards 10 the target becomes 370, so the result can run past 360 and is not wrapped
  // here.
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  if (deltaTime <= 0.0f) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float decay = decayFactor(omega, deltaTime);
  Vec3 change = current - target;
  Vec3 originalTarget = target;
  // Clamping the length, not each component, keeps the direction towards the target.
  change = Vec3::clampLength(change, maxSpeed * smoothTime);
  Vec3 shifted = current - change;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 output = shifted + (change + temp) * decay;
  // A positive dot means output lies beyond the target along the line of travel.
  if (Vec3::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

}  // namespace openride::math

#pragma once
// Critically damped smoothing towards a moving target, with a velocity the
// caller keeps between frames.
#include "core/math/MathUtil.h"
#include "core/math/Vec3.h"

namespace openride::math {

/// Moves `current` towards `target` taking about `smoothTime` seconds; `velocity` is the caller's state.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
/// The same in degrees, towards current + the shortest signed difference (-180, 180].
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = kInfinity);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);

}  // namespace openride::math

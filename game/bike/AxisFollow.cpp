/*
 * Steps an axis without keeping state: the caller stores the result and passes it back as
 * `current`.
 */
#include "game/bike/AxisFollow.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::bike {

float followAxis(float target, float current, float sensitivity, float gravity, float dt, bool raw) {
  if (raw) return target;
  if (target != 0.0f) return math::clamp(current + target * sensitivity * dt, -1.0f, 1.0f);
  // Works on the magnitude so the fall stops at 0 instead of crossing to the other sign.
  float magnitude = math::clamp(std::fabs(current) - dt * gravity, 0.0f, 1.0f);
  return current >= 0.0f ? magnitude : -magnitude;
}

}  // namespace openride::bike

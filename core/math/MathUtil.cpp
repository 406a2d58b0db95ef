/*
 * Implements the scalar stepping, wrapping and rounding helpers. The angle functions rest on
 * repeat, which brings a value into one period before deltaAngle or signedAngle picks the signed
 * form.
 */
#include "core/math/MathUtil.h"

namespace openride::math {

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

float repeat(float v, float length) {
  float r = v - std::floor(v / length) * length;
  // Rounding can land exactly on `length` for tiny negative inputs.
  return r >= length ? 0.0f : r;
}

float pingPong(float v, float length) {
  // With length 3, an input of 4 gives 3 - |4 - 3| = 2, on the way back down.
  v = repeat(v, length * 2.0f);
  return length - std::fabs(v - length);
}

float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float wrapAngle(float degrees) {
  float a = repeat(degrees, 360.0f);
  return a == 0.0f ? 0.0f : a;  // no negative zero
}

float signedAngle(float degrees) {
  float a = wrapAngle(degrees);
  return a > 180.0f ? a - 360.0f : a;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  // Arrival returns target as given, while a partial step continues from current and may leave [0,
  // 360).
  if (-maxDelta < d && d < maxDelta) return target;
  return moveTowards(current, current + d, maxDelta);
}

bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8);
}

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
int floorToInt(float v) { return static_cast<int>(std::floor(v)); }
int ceilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace openride::math

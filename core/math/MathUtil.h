#pragma once
// Scalar helpers and the engine's angle conventions.
#include <algorithm>
#include <cmath>
#include <limits>

namespace openride::math {

/// Degrees per radian and radians per degree, as the game's formulas use them.
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kEpsilon = 1.17549435e-38f;

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float moveTowards(float current, float target, float maxDelta);
/// Sign with sign(0) == 1, as the game's steering rules expect.
constexpr float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
/// v wrapped into [0, length).
float repeat(float v, float length);
float pingPong(float v, float length);
/// Shortest signed difference from `current` to `target` in degrees, in (-180, 180].
float deltaAngle(float current, float target);
/// Angle in [0, 360) read as a signed angle in (-180, 180]: 350 reads as -10.
float signedAngle(float degrees);
/// Angle wrapped into [0, 360).
float wrapAngle(float degrees);
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
bool approximately(float a, float b);
float smoothStep(float from, float to, float t);
int roundToInt(float v);
int floorToInt(float v);
int ceilToInt(float v);

}  // namespace openride::math

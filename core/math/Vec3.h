/*
 * Defines the vector that the rotation, smoothing and affine map code computes with. Small
 * operations are inline and mostly constexpr, while those that need the scalar helpers are only
 * declared here, which keeps this header free of MathUtil.h. Nothing normalises its inputs behind
 * the caller's back, so dot, cross and scale return results in proportion to the lengths they are
 * given.
 */
#pragma once
// Three-component vector: x right, y up, z forward.
#include <cmath>
#include <ostream>

namespace openride {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }

  // Index 0 is x and 1 is y; any other index reads or writes z, with no range check.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // s is a copy, so v /= v.x divides all three components by the old x. A zero s is not checked.
  constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  /// Exact comparison; use approxEqual for tolerances.
  constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vec3& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Cheaper than length() because it skips the root; Quat also uses it to detect the exact zero
  // that normalized() returns.
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  /// Unit vector, or zero when the vector is too short to have a direction.
  Vec3 normalized() const {
    float l = length();
    // Callers can rely on an exact zero here, so comparing the result with 0 is a sound test for a
    // missing direction.
    return l > 1e-5f ? *this / l : Vec3{};
  }

  static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, since swapping the arguments negates the result. In these axes right x up is
  // forward, and up x forward is right, which is how lookRotation finds its right axis.
  static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies matching components and returns a vector, unlike dot, which sums the products.
  static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  /// Unclamped linear blend.
  static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
  /// Linear blend with t clamped to [0, 1].
  static constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return lerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
  // Steps by at most maxDelta and returns target once it is within reach.
  static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
  /// Unsigned angle between two directions, degrees in [0, 180].
  static float angle(const Vec3& from, const Vec3& to);
  /// Angle from `from` to `to` seen about `axis`, degrees in (-180, 180].
  static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
  // The part of v along onNormal, which need not be unit length; a near-zero onNormal gives zero.
  static Vec3 project(const Vec3& v, const Vec3& onNormal);
  // What is left of v after project removes the normal part, so a near-zero normal returns v
  // unchanged.
  static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
  // Shortens v to maxLength while keeping its direction; shorter vectors pass through unchanged.
  static Vec3 clampLength(const Vec3& v, float maxLength);
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
// The tolerance applies to each component separately, not to the distance between the points.
bool approxEqual(const Vec3& a, const Vec3& b, float tolerance = 1e-4f);
std::ostream& operator<<(std::ostream& out, const Vec3& v);

}  // namespace openride

#pragma once
// Unit quaternion rotations. Euler angles are (pitch x, yaw y, roll z) in
// degrees; a rotation built from them applies roll, then pitch, then yaw, and
// angles read back lie in [0, 360).
#include <cmath>
#include <ostream>

#include "core/math/Vec3.h"

namespace openride {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  /// Rotation of `degrees` about `axis` (need not be unit length).
  static Quat angleAxis(float degrees, const Vec3& axis);
  /// From Euler degrees (pitch, yaw, roll): roll about z first, then pitch about x, then yaw about y.
  static Quat euler(float pitch, float yaw, float roll);
  static Quat euler(const Vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  /// Rotation whose forward (z) axis is `forward` and whose up axis is as close to `up` as possible.
  static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  /// Shortest rotation taking direction `from` onto direction `to`.
  static Quat fromToRotation(const Vec3& from, const Vec3& to);

  /// Euler degrees (pitch, yaw, roll), each in [0, 360).
  Vec3 toEuler() const;
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  void toAngleAxis(float& degrees, Vec3& axis) const;

  Quat operator*(const Quat& o) const;
  Vec3 operator*(const Vec3& v) const;
  /// Exact component equality; rotations compare with `angle` or `approxEqual`.
  constexpr bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  constexpr bool operator!=(const Quat& o) const { return !(*this == o); }

  static constexpr float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// Angle between two rotations, degrees in [0, 180].
  static float angle(const Quat& a, const Quat& b);
  /// Normalised linear blend along the shorter arc, t clamped to [0, 1].
  static Quat lerp(const Quat& a, const Quat& b, float t);
  /// As lerp, with t not clamped.
  static Quat lerpUnclamped(const Quat& a, const Quat& b, float t);
  /// Spherical blend along the shorter arc, t clamped to [0, 1].
  static Quat slerp(const Quat& a, const Quat& b, float t);
  static Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
  /// Turns `from` towards `to` by at most `maxDegrees`.
  static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
};

// The three below run for every bone, body and transform many times a frame: inline.
inline Quat Quat::normalized() const {
  const float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return identity();
  return {x / l, y / l, z / l, w / l};
}

inline Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vec3 Quat::operator*(const Vec3& v) const {
  // v + 2w(u x v) + 2u x (u x v), with u the vector part.
  const Vec3 u{x, y, z};
  const Vec3 t = Vec3::cross(u, v) * 2.0f;
  return v + t * w + Vec3::cross(u, t);
}

bool approxEqual(const Quat& a, const Quat& b, float toleranceDegrees = 0.01f);
std::ostream& operator<<(std::ostream& out, const Quat& q);

}  // namespace openride

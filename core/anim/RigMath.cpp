/*
 * Quaternion math on plain values, with no scene access; only the average keeps state, summing
 * across add() calls until result() normalizes it.
 */
#include "core/anim/RigMath.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::anim::rigmath {

Quat rotationBetween(const Vec3& from, const Vec3& to) {
  Vec3 a = from.normalized();
  Vec3 b = to.normalized();
  if (a.sqrLength() == 0 || b.sqrLength() == 0) return Quat::identity();
  float d = Vec3::dot(a, b);
  if (d < -0.99999f) {
    // Opposite directions: any axis square to `a` is a shortest turn.
    Vec3 axis = Vec3::cross(a, Vec3::right());
    // When `a` lies along right the first cross product vanishes, so up supplies the axis.
    if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(a, Vec3::up());
    return Quat::angleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::cross(a, b);
  // No acos is needed: for unit vectors 90 degrees apart, c has length 1 and w is 1, which
  // normalizes to 0.707 each, a 90-degree turn.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float signedAngleAbout(const Vec3& from, const Vec3& to, const Vec3& axis) {
  Vec3 c = Vec3::cross(from, to);
  float radians = std::atan2(c.length(), Vec3::dot(from, to));
  return (Vec3::dot(c, axis) < 0 ? -radians : radians) * math::kRad2Deg;
}

void RotationAverage::add(const Quat& q, float weight) {
  if (weight <= 0) return;
  if (total_ <= 0) reference_ = q;
  float s = Quat::dot(reference_, q) < 0 ? -weight : weight;
  sum_ = {sum_.x + q.x * s, sum_.y + q.y * s, sum_.z + q.z * s, sum_.w + q.w * s};
  total_ += weight;
}

Quat RotationAverage::result(const Quat& fallback) const {
  if (total_ <= 0) return fallback;
  float l = std::sqrt(Quat::dot(sum_, sum_));
  // Rotations that nearly cancel leave no usable direction, so they also give the fallback.
  return l > 1e-8f ? Quat{sum_.x / l, sum_.y / l, sum_.z / l, sum_.w / l} : fallback;
}

}  // namespace openride::anim::rigmath

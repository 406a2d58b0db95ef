/*
 * Holds the vector operations that need angles, projections or length limits, with guards for
 * inputs too short to divide by.
 */
#include "core/math/Vec3.h"

#include "core/math/MathUtil.h"

namespace openride {

Vec3 Vec3::moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float dist = d.length();
  // Returning target itself makes arrival exact, and the zero test keeps a negative maxDelta from
  // dividing by zero.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

float Vec3::angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(from.sqrLength() * to.sqrLength());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can take the cosine of parallel vectors just past 1, where acos gives NaN.
  float c = math::clamp(dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * math::kRad2Deg;
}

float Vec3::signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float unsignedAngle = angle(from, to);
  float s = dot(axis, cross(from, to));
  // Forward to right about up is +90, and the reverse is -90. Opposite vectors have a zero cross
  // product and stay at +180.
  return s < 0 ? -unsignedAngle : unsignedAngle;
}

Vec3 Vec3::project(const Vec3& v, const Vec3& onNormal) {
  float sqr = onNormal.sqrLength();
  if (sqr < 1e-15f) return {};
  return onNormal * (dot(v, onNormal) / sqr);
}

Vec3 Vec3::projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }

Vec3 Vec3::clampLength(const Vec3& v, float maxLength) {
  float l = v.length();
  return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

bool approxEqual(const Vec3& a, const Vec3& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Vec3& v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace openride

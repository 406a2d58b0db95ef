/*
 * Builds rotations from axes, angles and directions, reads them back, and blends between them. A
 * quaternion and its negation are the same rotation, so the angle and blend functions first settle
 * on the sign that gives the shorter arc. Results are mostly renormalised to stop rounding from
 * building up, and degenerate directions fall back to a fixed choice instead of dividing by zero.
 */
#include "core/math/Quat.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride {

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
  Vec3 n = axis.normalized();
  // normalized() returns zero for a very short axis, which has no direction to turn about.
  if (n.sqrLength() == 0.0f) return identity();
  float half = degrees * math::kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float pitch, float yaw, float roll) {
  // Applied to a vector as yaw * pitch * roll: roll first, yaw last.
  return angleAxis(yaw, Vec3::up()) * angleAxis(pitch, Vec3::right()) * angleAxis(roll, Vec3::forward());
}

Vec3 Quat::toEuler() const {
  // Entries of the rotation matrix R = Ry * Rx * Rz that the angles come from.
  float r12 = 2.0f * (y * z - w * x);
  // Rounding can push the entry slightly past 1, where asin would return NaN.
  float sinPitch = math::clamp(-r12, -1.0f, 1.0f);
  float pitch, yaw, roll;
  // Beyond this limit, about 0.26 degrees from vertical, the entries used for yaw and roll are all
  // near zero and atan2 would return noise.
  if (std::fabs(sinPitch) < 0.99999f) {
    float r02 = 2.0f * (x * z + w * y);
    float r22 = 1.0f - 2.0f * (x * x + y * y);
    float r10 = 2.0f * (x * y + w * z);
    float r11 = 1.0f - 2.0f * (x * x + z * z);
    pitch = std::asin(sinPitch);
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  } else {
    // Looking straight up or down: yaw and roll share one axis; keep it all in yaw.
    float r00 = 1.0f - 2.0f * (y * y + z * z);
    float r20 = 2.0f * (x * z - w * y);
    // Only the combined turn survives here: euler(90, 30, 10) reads back as (90, 20, 0).
    pitch = sinPitch > 0 ? math::kPi / 2 : -math::kPi / 2;
    yaw = std::atan2(-r20, r00);
    roll = 0.0f;
  }
  return {math::wrapAngle(pitch * math::kRad2Deg), math::wrapAngle(yaw * math::kRad2Deg),
          math::wrapAngle(roll * math::kRad2Deg)};
}

void Quat::toAngleAxis(float& degrees, Vec3& axis) const {
  Quat q = normalized();
  // A non-negative w keeps the angle within 180 degrees: 270 about up is reported as 90 about
  // down.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
  degrees = 2.0f * std::acos(math::clamp(q.w, -1.0f, 1.0f)) * math::kRad2Deg;
  // Near the identity the vector part is too small to give an axis, so right stands in.
  axis = s > 1e-6f ? Vec3{q.x / s, q.y / s, q.z / s} : Vec3::right();
}

float Quat::angle(const Quat& a, const Quat& b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  // acos is imprecise near 1, so rotations within about 0.16 degrees count as equal. The exact 0
  // is what rotateTowards tests before dividing.
  return d >= 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * math::kRad2Deg;
}

Quat Quat::lerpUnclamped(const Quat& a, const Quat& b, float t) {
  // Flipping b when the dot is negative avoids going the long way round.
  float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
  Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
         a.w + (b.w * sign - a.w) * t};
  return r.normalized();
}

Quat Quat::lerp(const Quat& a, const Quat& b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }

Quat Quat::slerpUnclamped(const Quat& a, const Quat& b, float t) {
  Quat bb = b;
  float c = dot(a, b);
  if (c < 0) {
    c = -c;
    bb = {-b.x, -b.y, -b.z, -b.w};
  }
  // sin(theta) nears zero for close rotations and would spoil the divisions below, so the linear
  // blend takes over. bb already has the right sign, so it is not flipped again.
  if (c > 0.9995f) return lerpUnclamped(a, bb, t);
  float theta = std::acos(math::clamp(c, -1.0f, 1.0f));
  float s = std::sin(theta);
  // The weights sweep the arc at constant speed. Rotations 90 degrees apart have theta 45, so t =
  // 0.5 gives both a weight of about 0.541.
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb}.normalized();
}

Quat Quat::slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, math::clamp01(t)); }

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() == 0.0f) return identity();
  Vec3 r = Vec3::cross(up, f).normalized();
  // A zero up lands here as well. Crossing with x, or with z when forward is nearly along x,
  // cannot vanish; forward (0, 1, 0) ends with r = (0, 0, 1) and u = (1, 0, 0).
  if (r.sqrLength() == 0.0f) {
    // Forward parallel to up: any right axis perpendicular to forward will do.
    r = Vec3::cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f).normalized();
    r = Vec3::cross(f, r).normalized();
    r = Vec3::cross(r, f).normalized();
  }
  Vec3 u = Vec3::cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // The branches solve first for a component that is large enough to divide by, with s four times
  // its size. A positive trace means w is above 0.5; otherwise the largest diagonal entry picks x,
  // y or z.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = Vec3::dot(a, b);
  if (d > 0.999999f) return identity();
  // Opposite directions have a zero cross product and so no axis. Any perpendicular will do: x
  // crossed with a, or y when a lies along x.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::cross(Vec3::right(), a);
    if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::cross(a, b);
  // Normalising this sum halves the angle without trigonometry: at 90 degrees the vector part and
  // w are both 1, and become 0.707. A zero input gives d = 0 and c = 0, hence the identity.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float total = angle(from, to);
  if (total == 0.0f) return to;
  // With 40 degrees to go and a limit of 10, t is 0.25; the cap at 1 stops it passing the target.
  return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / total));
}

bool approxEqual(const Quat& a, const Quat& b, float toleranceDegrees) {
  return Quat::angle(a, b) <= toleranceDegrees;
}

std::ostream& operator<<(std::ostream& out, const Quat& q) {
  return out << "quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace openride

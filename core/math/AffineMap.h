#pragma once
// A linear map plus a translation (x' = L x + t), kept as the three columns of
// L and t. A chain of rotations and per-axis scales composes into one of
// these exactly, shear included, which a rotation and a scale alone cannot hold.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride {

struct AffineMap {
  Vec3 x{1, 0, 0};  ///< image of the unit x axis
  Vec3 y{0, 1, 0};  ///< image of the unit y axis
  Vec3 z{0, 0, 1};  ///< image of the unit z axis
  Vec3 t{};         ///< image of the origin

  /// Scale by `s` first, then rotate by `r`, then move by `p`.
  static AffineMap fromPose(const Vec3& p, const Quat& r, const Vec3& s) {
    // Columns of the rotation matrix of a unit quaternion.
    const float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    const float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    const float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    AffineMap m;
    m.x = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * s.x;
    m.y = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * s.y;
    m.z = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * s.z;
    m.t = p;
    return m;
  }

  /// The inverse of fromPose, except that an axis scaled to 0 maps to 0
  /// instead of having no inverse.
  static AffineMap inverseOfPose(const Vec3& p, const Quat& r, const Vec3& s) {
    auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    // The transposed rotation (the inverse's), each row divided by its axis's scale.
    AffineMap rot = fromPose({}, r, Vec3::one());
    const Vec3 is{inv(s.x), inv(s.y), inv(s.z)};
    AffineMap m;
    m.x = Vec3{rot.x.x * is.x, rot.y.x * is.y, rot.z.x * is.z};
    m.y = Vec3{rot.x.y * is.x, rot.y.y * is.y, rot.z.y * is.z};
    m.z = Vec3{rot.x.z * is.x, rot.y.z * is.y, rot.z.z * is.z};
    m.t = m.vector(p) * -1.0f;
    return m;
  }

  Vec3 vector(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
  Vec3 point(const Vec3& v) const { return vector(v) + t; }

  /// This map after `inner`: (this ∘ inner)(v) = this(inner(v)).
  AffineMap after(const AffineMap& inner) const {
    return {vector(inner.x), vector(inner.y), vector(inner.z), point(inner.t)};
  }
};

}  // namespace openride

#pragma once
// Small rotation helpers the constraints share, precise for the tiny angles
// a converged rig works with (a millimetre at arm's length is under 0.1 degree).
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::anim::rigmath {

/// Shortest rotation turning direction `from` onto `to`, with no dead zone near zero.
Quat rotationBetween(const Vec3& from, const Vec3& to);

/// Angle from `from` to `to` seen about `axis` (right-handed), degrees in (-180, 180].
float signedAngleAbout(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Weighted mean of rotations: each added on the same half of the sphere as
/// the first, so q and -q (the same rotation) don't cancel.
class RotationAverage {
 public:
  void add(const Quat& q, float weight);
  bool empty() const { return total_ <= 0; }
  /// The mean, or `fallback` when nothing with a weight was added.
  Quat result(const Quat& fallback) const;

 private:
  Quat sum_{0, 0, 0, 0};
  Quat reference_;
  float total_ = 0;
};

}  // namespace openride::anim::rigmath

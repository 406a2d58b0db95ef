#pragma once
// Per-axis reads of a joint's applied limits and drives, in Bullet's measure:
// axes 0-2 are linear x, y, z (metres), 3-5 angular x, y, z (radians).
#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "core/math/MathUtil.h"
#include "platform/bullet/BodyRecord.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/JointSnapshot.h"

namespace openride::bullet {

/// The drive of an axis: angular y and z share the yz drive.
inline const physics::JointDrive& driveOf(const JointLimitFields& f, int axis) {
  static constexpr int kDriveOfAxis[6] = {0, 1, 2, 3, 4, 4};
  return f.drives[kDriveOfAxis[axis]];
}

inline const physics::SoftJointLimitSpring& limitSpringOf(const JointLimitFields& f, int axis) {
  return axis < 3 ? f.linearSpring : (axis == 3 ? f.angularXSpring : f.angularYZSpring);
}

inline float bouncinessOf(const JointLimitFields& f, int axis) {
  return axis < 3 ? f.linearLimit.bounciness
                  : (axis == 3 ? f.highX.bounciness : (axis == 4 ? f.y.bounciness : f.z.bounciness));
}

struct AxisRange {
  float lower = 0, upper = 0;
};

/// The limit as Bullet holds it. Bullet measures angles the other way round
/// from ours, and swapping the bodies turns them back; angular y stays below
/// 90 degrees, where its Euler angles would fold over.
inline AxisRange rangeOf(const JointLimitFields& f, int axis, bool swapBodies) {
  if (axis < 3) {
    const float travel = std::fabs(f.linearLimit.limit);
    return {-travel, travel};
  }
  if (axis == 3) {
    const float angleSign = swapBodies ? 1.0f : -1.0f;
    const float low = angleSign * f.lowX.limit * math::kDeg2Rad;
    const float high = angleSign * f.highX.limit * math::kDeg2Rad;
    return {std::min(low, high), std::max(low, high)};
  }
  const float swing = axis == 4 ? std::min(std::fabs(f.y.limit), 89.0f) * math::kDeg2Rad
                                : std::fabs(f.z.limit) * math::kDeg2Rad;
  return {-swing, swing};
}

/// Bullet's rotation-order-XYZ angles of a rotation, as the constraint measures them.
inline btVector3 eulerXYZ(const Quat& q) {
  btVector3 xyz;
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(toBt(q)), xyz);
  return xyz;
}

/// The mass (or mean principal inertia) a drive in acceleration mode is scaled
/// by: the lighter of two moving bodies, 1 when neither moves.
inline float effectiveMass(const BodyRecord* a, const BodyRecord* b, bool angular) {
  auto of = [angular](const BodyRecord* r) {
    if (!r || r->body->kinematic()) return math::kInfinity;
    if (!angular) return r->body->mass();
    const btVector3& i = r->principalInertia;
    return (i.x() + i.y() + i.z()) / 3;
  };
  const float m = std::min(of(a), of(b));
  return std::isfinite(m) ? m : 1.0f;
}

}  // namespace openride::bullet

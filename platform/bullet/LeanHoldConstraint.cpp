#include "platform/bullet/LeanHoldConstraint.h"

#include <cmath>


namespace openride::bullet {

namespace {

// Below this the heading is lost (the body points straight up or down) and no lean is held.
constexpr float kLevelHeadingMin = 0.05f;

}  // namespace

LeanHoldConstraint::LeanHoldConstraint(btRigidBody& body, const btTransform& comFrame)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, body), comFrame_(comFrame) {}

void LeanHoldConstraint::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 1;
  info->nub = 0;
}

void LeanHoldConstraint::getInfo2(btConstraintInfo2* info) {
  // Bullet's body frame is the centre-of-mass frame; the lean is the object's.
  const btMatrix3x3 object = m_rbA.getWorldTransform().getBasis() * comFrame_.getBasis().transpose();
  const btVector3 right = object.getColumn(0);
  const btVector3 forward = object.getColumn(2);
  const btVector3 up(0, 1, 0);
  btVector3 level = up.cross(forward);  // the right axis the body would have upright
  btVector3 heading = level.cross(up);  // forward, levelled
  const float levelLength = level.length();
  if (levelLength < kLevelHeadingMin) return;  // an empty row: no hold while nose up or down
  level /= levelLength;
  heading /= heading.length();
  const float lean = std::atan2(level.cross(right).dot(forward), level.dot(right));
  float error = target_ - lean;
  error = std::remainder(error, 2 * SIMD_PI);
  // Turning about the levelled heading changes the lean and neither pitch nor yaw;
  // a turn rate w about it moves the lean at w / cos(pitch).
  const float cosPitch = heading.dot(forward);
  info->m_J1angularAxis[0] = heading.x();
  info->m_J1angularAxis[1] = heading.y();
  info->m_J1angularAxis[2] = heading.z();
  info->m_J2angularAxis[0] = -heading.x();
  info->m_J2angularAxis[1] = -heading.y();
  info->m_J2angularAxis[2] = -heading.z();
  // The whole error in one step: the lean is held, not sprung towards.
  info->m_constraintError[0] = info->fps * error * cosPitch;
  info->m_lowerLimit[0] = -SIMD_INFINITY;
  info->m_upperLimit[0] = SIMD_INFINITY;
}

}  // namespace openride::bullet

// The drive phase of the joint solver: what Bullet's constraint rows cannot do
// alone, applied before each solve in one function per drive kind.
#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"
#include "platform/bullet/BulletJointSystem.h"
#include "platform/bullet/JointAxes.h"

namespace openride::bullet {

namespace {

using physics::JointDrive;

/// Bullet's measure of an axis now: the relative pivot offset or the angle.
float axisPosition(btGeneric6DofSpring2Constraint& c, int axis) {
  return axis < 3 ? c.getRelativePivotPosition(axis) : c.getAngle(axis - 3);
}

/// Moves B relative to A.
void push(btRigidBody& a, btRigidBody& b, const btVector3& force) {
  b.applyCentralForce(force);
  a.applyCentralForce(-force);
  a.activate(true);
  b.activate(true);
}

/// Turns B relative to A.
void turn(btRigidBody& a, btRigidBody& b, const btVector3& torque) {
  b.applyTorque(torque);
  a.applyTorque(-torque);
  a.activate(true);
  b.activate(true);
}

/// A velocity drive's pull along one axis: the damper times the speed asked for, within the force limit.
float velocityPull(const JointDrive& d, float targetSpeed, float sign, float mass) {
  float pull = d.positionDamper * targetSpeed * sign;
  if (d.useAcceleration) pull *= mass;
  return math::clamp(pull, -d.maximumForce, d.maximumForce);
}

}  // namespace

void BulletJointSystem::drive(float dt) {
  for (auto& jr : joints_) {
    JointRecord& j = *jr;
    if (!j.constraint) continue;
    const physics::ConfigurableJoint& joint = *j.joint;
    const JointDrivePlan& plan = j.plan;
    // The velocity targets are driving input, set by game code from step to step.
    const bool linearVelocityTarget = joint.targetVelocity != Vec3{};
    const bool angularVelocityTarget = joint.targetAngularVelocity != Vec3{} && !plan.slerp;
    if (!plan.slerp && !linearVelocityTarget && !angularVelocityTarget && !plan.springCapped &&
        !plan.softLimits)
      continue;

    j.constraint->calculateTransforms();
    if (plan.springCapped) capSpringForces(j);
    if (plan.softLimits) softenLimits(j);
    if (linearVelocityTarget) driveLinearVelocity(j);
    if (angularVelocityTarget) driveAngularVelocity(j);
    if (plan.slerp) driveSlerp(j, dt);
  }
}

void BulletJointSystem::capSpringForces(JointRecord& j) {
  // Bullet's springs know no force limit: soften a spring whose pull would exceed it.
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  for (int axis = 0; axis < 6; ++axis) {
    const AxisPlan& p = j.plan.axes[axis];
    if (!p.springCapped) continue;
    const JointDrive& d = *p.drive;
    const float error = std::fabs(p.target - axisPosition(c, axis));
    const float scale = d.useAcceleration ? effectiveMass(j.own, j.connected, axis >= 3) : 1.0f;
    const float k = d.positionSpring * scale;
    c.setStiffness(axis, error > 1e-6f ? std::min(k, d.maximumForce / error) : k, false);
  }
}

void BulletJointSystem::softenLimits(JointRecord& j) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  for (int axis = 0; axis < 6; ++axis) {
    const AxisPlan& p = j.plan.axes[axis];
    if (!p.softLimit) continue;
    const physics::SoftJointLimitSpring& soft = *p.limitSpring;
    const float position = axisPosition(c, axis);
    const float edge = position > p.upper ? p.upper : (position < p.lower ? p.lower : position);
    // Past the limit, its spring joins the axis's drive in Bullet's spring row, which
    // stays steady at any stiffness where an added force of our own would ring.
    const JointDrive& d = *p.drive;
    const float scale = p.driven && d.useAcceleration ? effectiveMass(j.own, j.connected, axis >= 3) : 1.0f;
    const float driveK = p.driven ? d.positionSpring * scale : 0;
    const float driveC = p.driven ? d.positionDamper * scale : 0;
    float k = driveK, damper = driveC, equilibrium = p.target;
    if (edge != position) {
      k += soft.spring;
      damper += soft.damper;
      equilibrium = k > 0 ? (driveK * p.target + soft.spring * edge) / k : edge;
    }
    if (!(k > 0) && !(damper > 0)) {
      c.enableSpring(axis, false);
      continue;
    }
    c.enableSpring(axis, true);
    c.setStiffness(axis, k, false);
    c.setDamping(axis, damper, true);
    c.setEquilibriumPoint(axis, equilibrium);
  }
}

void BulletJointSystem::driveLinearVelocity(JointRecord& j) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const btMatrix3x3& axesA = c.getCalculatedTransformA().getBasis();
  const Vec3& targetVelocity = j.joint->targetVelocity;
  for (int i = 0; i < 3; ++i) {
    const JointDrive& d = *j.plan.axes[i].drive;
    if (!(d.positionDamper > 0) || targetVelocity[i] == 0) continue;
    const float mass = d.useAcceleration ? effectiveMass(j.own, j.connected, false) : 1.0f;
    push(c.getRigidBodyA(), c.getRigidBodyB(),
         axesA.getColumn(i) * velocityPull(d, targetVelocity[i], j.plan.sign, mass));
  }
}

void BulletJointSystem::driveAngularVelocity(JointRecord& j) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const Vec3& targetVelocity = j.joint->targetAngularVelocity;
  for (int i = 0; i < 3; ++i) {
    const JointDrive& d = *j.plan.axes[3 + i].drive;
    if (!(d.positionDamper > 0) || targetVelocity[i] == 0) continue;
    const float mass = d.useAcceleration ? effectiveMass(j.own, j.connected, true) : 1.0f;
    turn(c.getRigidBodyA(), c.getRigidBodyB(), c.getAxis(i) * velocityPull(d, targetVelocity[i], j.plan.sign, mass));
  }
}

void BulletJointSystem::driveSlerp(JointRecord& j, float dt) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const physics::ConfigurableJoint& joint = *j.joint;
  const JointDrive& d = j.applied.limits.slerp;
  btRigidBody& a = c.getRigidBodyA();
  btRigidBody& b = c.getRigidBodyB();
  const btMatrix3x3& axesA = c.getCalculatedTransformA().getBasis();
  // Rotation of B's joint frame relative to A's, and the turn still needed to reach the target.
  const btQuaternion qa = c.getCalculatedTransformA().getRotation();
  const btQuaternion qb = c.getCalculatedTransformB().getRotation();
  const btQuaternion relative = qa.inverse() * qb;
  const btQuaternion target = toBt(joint.swapBodies ? joint.targetRotation.inverse() : joint.targetRotation);
  btQuaternion error = target * relative.inverse();
  if (error.getW() < 0) error = -error;
  const btScalar angle = error.getAngle();
  btVector3 axis = error.getAxis();
  const btVector3 angleError = axesA * (angle > 1e-6f ? axis * angle : btVector3(0, 0, 0));
  const btVector3 targetVelocity = axesA * toBt(joint.targetAngularVelocity) * j.plan.sign;
  const btVector3 velocityError = targetVelocity - (b.getAngularVelocity() - a.getAngularVelocity());
  // Effective inertia along the correction: an explicit spring beyond a quarter of
  // what the step can carry would oscillate, so it is capped there.
  btVector3 dir = angleError.length2() > 1e-12f ? angleError.normalized()
                                                : (velocityError.length2() > 1e-12f ? velocityError.normalized()
                                                                                    : btVector3(1, 0, 0));
  const float inverse = dir.dot(a.getInvInertiaTensorWorld() * dir) + dir.dot(b.getInvInertiaTensorWorld() * dir);
  const float inertia = inverse > 1e-9f ? 1 / inverse : 1.0f;
  const float massScale = d.useAcceleration ? inertia : 1.0f;
  const float spring = std::min(d.positionSpring * massScale, 0.25f * inertia / (dt * dt));
  const float damper = std::min(d.positionDamper * massScale, 0.5f * inertia / dt);
  btVector3 torque = angleError * spring + velocityError * damper;
  if (std::isfinite(d.maximumForce) && torque.length() > d.maximumForce)
    torque *= d.maximumForce / torque.length();
  turn(a, b, torque);
}

}  // namespace openride::bullet

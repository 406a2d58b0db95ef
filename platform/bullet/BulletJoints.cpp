// Configurable joints on Bullet's six-axis spring constraint. Bullet's body A
// is the connected body (or the fixed world) and B the joint's own body, so
// Bullet's relative position and angles are those of the own body, as the
// joint's targets are; swapBodies exchanges the two.
#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"
#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletWorld.h"

namespace openride::bullet {

namespace {

using physics::JointDrive;
using physics::JointMotion;

// Builds a right-handed basis with the joint's x, y and z as its columns. The primary axis keeps
// its direction and the secondary gives only its perpendicular part: axis (0,0,2) with secondary
// (0,1,1) gives x (0,0,1), y (0,1,0) and z (-1,0,0). A zero primary axis falls back to (1,0,0).
btMatrix3x3 jointAxes(const Vec3& axis, const Vec3& secondary) {
  btVector3 x = toBt(axis);
  if (x.length2() < 1e-10f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = toBt(secondary);
  y -= x * x.dot(y);
  // The X axis is crossed with x unless x lies within about 26 degrees of it (component 0.9 or
  // more), where the product would shrink towards zero; Y is used then.
  if (y.length2() < 1e-10f) {
    // A secondary axis along the primary one: any perpendicular will do.
    y = std::fabs(x.x()) < 0.9f ? btVector3(1, 0, 0).cross(x) : btVector3(0, 1, 0).cross(x);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btTransform poseOf(const Transform& t) { return toBt(t.position(), t.rotation()); }

// Bullet's rotation-order-XYZ angles of a rotation, as the constraint measures them.
btVector3 eulerXYZ(const Quat& q) {
  btVector3 xyz;
  btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(toBt(q)), xyz);
  return xyz;
}

// The mass an acceleration drive is scaled by: the smaller of the two, with the fixed world and
// kinematic bodies counted as infinite. A 200 kg body and a 15 kg one give 15; two immovable sides
// give 1, so the scale stays finite. Angular drives use the mean of the principal inertias,
// whatever the axis.
float effectiveMass(const BodyRecord* a, const BodyRecord* b, bool angular) {
  auto of = [angular](const BodyRecord* r) {
    if (!r || r->body->kinematic()) return math::kInfinity;
    if (!angular) return r->body->mass();
    const btVector3& i = r->principalInertia;
    return (i.x() + i.y() + i.z()) / 3;
  };
  const float m = std::min(of(a), of(b));
  return std::isfinite(m) ? m : 1.0f;
}

}  // namespace

// A joint linked to another world gives null, so its record is never read as one of ours.
const JointRecord* BulletWorld::record(const physics::ConfigurableJoint& joint) const {
  auto& link = const_cast<physics::ConfigurableJoint&>(joint).physicsLink();
  return link.world == this ? static_cast<const JointRecord*>(link.record) : nullptr;
}

// Takes the bodies' poses at the time of the call as the rest pose, so calling it after they have
// moved changes what the joint holds. Does nothing until the own body is bound.
void BulletWorld::configureJoint(JointRecord& j) {
  if (!j.own) return;
  physics::ConfigurableJoint& joint = *j.joint;
  const Transform& ownT = j.own->body->transform();
  const btMatrix3x3 axes = jointAxes(joint.axis, joint.secondaryAxis);
  const btMatrix3x3 worldAxes =
      joint.configuredInWorldSpace ? axes : btMatrix3x3(toBt(ownT.rotation())) * axes;
  const btTransform world(worldAxes, toBt(ownT.toWorldPoint(joint.anchor)));
  // Both frames are kept relative to the objects' transforms, not their centres of mass, so
  // refreshJointFrames can convert them again after a centre moves without taking a new rest pose.
  j.frameInOwn = poseOf(ownT).inverse() * world;
  btTransform connectedWorld = world;
  if (j.connected) {
    const Transform& otherT = j.connected->body->transform();
    // With an automatic anchor both frames start on the same point and the joint begins without
    // error. An explicit anchor moves only the origin; the axes stay shared.
    if (!joint.autoConfigureConnectedAnchor) connectedWorld.setOrigin(toBt(otherT.toWorldPoint(joint.connectedAnchor)));
    j.frameInConnected = poseOf(otherT).inverse() * connectedWorld;
  } else {
    // Without a connected body the anchor is read as a world position.
    if (!joint.autoConfigureConnectedAnchor) connectedWorld.setOrigin(toBt(joint.connectedAnchor));
    j.frameInConnected = connectedWorld;
  }
  // Body order is fixed when the constraint is constructed, and the collision choice is handed
  // over only as it joins the world, so a change to either needs a new constraint.
  const bool rebuild = !j.constraint || j.applied.frame.swapBodies != joint.swapBodies ||
                       j.applied.frame.enableCollision != joint.enableCollision || j.needsConfigure;
  if (rebuild) {
    dropConstraint(j);
    btRigidBody& own = *j.own->rb;
    btRigidBody& other = j.connected ? *j.connected->rb : btTypedConstraint::getFixedBody();
    // Bullet places a body's origin at its centre of mass, so each frame is converted through
    // comFrame. The fixed body needs no conversion: its frame is already in world space.
    const btTransform ownFrame = j.own->comFrame.inverse() * j.frameInOwn;
    const btTransform otherFrame = j.connected ? j.connected->comFrame.inverse() * j.frameInConnected : j.frameInConnected;
    if (joint.swapBodies)
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(own, other, ownFrame, otherFrame, RO_XYZ);
    else
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(other, own, otherFrame, ownFrame, RO_XYZ);
    // Bullet's flag asks whether to disable collisions between the linked bodies, hence the
    // negation.
    world_->addConstraint(j.constraint.get(), !joint.enableCollision);
  } else {
    refreshJointFrames(j);
  }
  j.needsConfigure = false;
  // Remembering the request count lets applyJointSettings tell a new request to configure from a
  // plain edit of limits or drives.
  j.configureRequests = joint.configureRequests();
  // A newly built constraint has none of the joint's limits or springs yet, so this must follow
  // the rebuild.
  applyJointLimits(j);
  j.own->rb->activate(true);
  if (j.connected) j.connected->rb->activate(true);
}

// Converts the stored frames again for the present centres of mass; the rest pose is unchanged.
// The argument order must match the body order the constraint was built with.
void BulletWorld::refreshJointFrames(JointRecord& j) {
  if (!j.constraint || !j.own) return;
  const btTransform ownFrame = j.own->comFrame.inverse() * j.frameInOwn;
  const btTransform otherFrame = j.connected ? j.connected->comFrame.inverse() * j.frameInConnected : j.frameInConnected;
  if (j.joint->swapBodies) j.constraint->setFrames(ownFrame, otherFrame);
  else j.constraint->setFrames(otherFrame, ownFrame);
}

// Needs an existing constraint. The snapshot taken here is what driveJoints and projectJoints read
// for limits, drives and motions, so edits to those fields have no effect until this runs again.
void BulletWorld::applyJointLimits(JointRecord& j) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const physics::ConfigurableJoint& joint = *j.joint;
  j.applied = JointSnapshot::of(joint);
  const JointLimitFields& f = j.applied.limits;
  const float h = lastStep_;
  const float sign = joint.swapBodies ? -1.0f : 1.0f;

  auto setMotion = [&](int axis, JointMotion m, float lo, float hi) {
    if (m == JointMotion::Locked) c.setLimit(axis, 0, 0);
    else if (m == JointMotion::Limited) c.setLimit(axis, std::min(lo, hi), std::max(lo, hi));
    else c.setLimit(axis, 1, -1);  // lower above upper: free
  };
  auto setSoftness = [&](int axis, const physics::SoftJointLimitSpring& s, float bounce) {
    // A soft limit corrects its error at the rate the spring and damper would.
    const float erp = s.spring > 0 ? math::clamp(h * s.spring / (h * s.spring + s.damper), 0.01f, 1.0f) : 0.2f;
    c.setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
    c.setBounce(axis, math::clamp01(bounce));
  };
  auto setDrive = [&](int axis, const JointDrive& d, float target, bool angular) {
    // The spring is switched off explicitly because earlier settings may have left it on. The
    // negated comparison also turns away a NaN force.
    if ((d.positionSpring <= 0 && d.positionDamper <= 0) || !(d.maximumForce > 0)) {
      c.enableSpring(axis, false);
      return;
    }
    // An acceleration drive with spring 50 on an effective mass of 15 becomes a stiffness of 750.
    const float scale = d.useAcceleration ? effectiveMass(j.own, j.connected, angular) : 1.0f;
    c.enableSpring(axis, true);
    // The last argument says whether Bullet may limit the value for stability: the stiffness is
    // used in full, while the damping may be reduced to what the step can carry.
    c.setStiffness(axis, d.positionSpring * scale, false);
    c.setDamping(axis, d.positionDamper * scale, true);
    c.setEquilibriumPoint(axis, target);
  };

  // A limit with a spring is soft: the axis is free to Bullet and the spring pushes back past
  // the limit (driveJoints), so a hard knock can carry it beyond, as a fork bottoming out does.
  auto motion = [&](int axis) {
    const JointMotion m = f.motion[axis];
    if (m != JointMotion::Limited) return m;
    // Axes 0 to 2 are linear, 3 is the turn about x, and 4 and 5 share one spring.
    const float spring = axis < 3 ? f.linearSpring.spring : (axis == 3 ? f.angularXSpring.spring : f.angularYZSpring.spring);
    return spring > 0 ? JointMotion::Free : m;
  };
  const float L = std::fabs(f.linearLimit.limit);
  for (int i = 0; i < 3; ++i) {
    setMotion(i, motion(i), -L, L);
    setSoftness(i, f.linearSpring, f.linearLimit.bounciness);
    setDrive(i, f.drives[i], sign * f.targetPosition[i], false);
  }
  // Bullet measures angles the other way round from ours (and swapping the bodies turns them back).
  const float angleSign = joint.swapBodies ? 1.0f : -1.0f;
  // The sign can reverse the order of the limits, which setMotion puts right: low -30 and high 60
  // become 30 and -60 with the bodies unswapped, then the range -60 to 30.
  setMotion(3, motion(3), angleSign * f.lowX.limit * math::kDeg2Rad, angleSign * f.highX.limit * math::kDeg2Rad);
  setSoftness(3, f.angularXSpring, f.highX.bounciness);
  // The middle angle of an XYZ rotation order is singular at 90 degrees, so a limit of 120 is held
  // to 89.
  const float y = std::min(std::fabs(f.y.limit), 89.0f) * math::kDeg2Rad;
  const float z = std::fabs(f.z.limit) * math::kDeg2Rad;
  setMotion(4, motion(4), -y, y);
  setMotion(5, motion(5), -z, z);
  setSoftness(4, f.angularYZSpring, f.y.bounciness);
  setSoftness(5, f.angularYZSpring, f.z.bounciness);

  if (f.mode == physics::RotationDriveMode::XYAndZ) {
    // Swapping the bodies inverts their relative rotation, so the target is inverted before it is
    // split into angles.
    const btVector3 target = eulerXYZ(joint.swapBodies ? f.targetRotation.inverse() : f.targetRotation);
    setDrive(3, f.drives[3], target.x(), true);
    setDrive(4, f.drives[4], target.y(), true);
    setDrive(5, f.drives[4], target.z(), true);
  } else {
    for (int i = 3; i < 6; ++i) c.enableSpring(i, false);  // the slerp drive is applied as a torque each step
  }
  // The more demanding body decides: counts of 6 and 20 give 20. The fixed world counts as 0.
  const int iterations = std::max(j.own->body->solverIterations(), j.connected ? j.connected->body->solverIterations() : 0);
  c.setOverrideNumSolverIterations(iterations);
}

// Supplies what the constraint's own springs lack. Limits and drives come from the applied
// snapshot, but target velocities are read from the joint itself, so changing them needs no
// applyJointLimits. Joints that need none of this are passed over before any transform is
// computed.
void BulletWorld::driveJoints(float dt) {
  for (auto& jr : joints_) {
    JointRecord& j = *jr;
    if (!j.constraint) continue;
    const physics::ConfigurableJoint& joint = *j.joint;
    const JointLimitFields& f = j.applied.limits;
    const bool slerp = f.mode == physics::RotationDriveMode::Slerp &&
                       (f.slerp.positionSpring > 0 || f.slerp.positionDamper > 0) && f.slerp.maximumForce > 0;
    const bool linearVelocityTarget = joint.targetVelocity != Vec3{};
    // The slerp drive has its own velocity term, so the per-axis one would count the target twice.
    const bool angularVelocityTarget = joint.targetAngularVelocity != Vec3{} && !slerp;
    bool capped = false;
    for (const JointDrive& d : f.drives) capped = capped || (d.positionSpring > 0 && std::isfinite(d.maximumForce));
    bool softLimits = false;
    for (int axis = 0; axis < 6; ++axis) {
      const float spring = axis < 3 ? f.linearSpring.spring : (axis == 3 ? f.angularXSpring.spring : f.angularYZSpring.spring);
      softLimits = softLimits || (f.motion[axis] == JointMotion::Limited && spring > 0);
    }
    if (!slerp && !linearVelocityTarget && !angularVelocityTarget && !capped && !softLimits) continue;

    btGeneric6DofSpring2Constraint& c = *j.constraint;
    // Positions and angles read below are cached in the constraint, so they are brought up to the
    // bodies' present poses first.
    c.calculateTransforms();
    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    const btMatrix3x3& axesA = c.getCalculatedTransformA().getBasis();
    const float sign = joint.swapBodies ? -1.0f : 1.0f;
    // The forces are equal and opposite, so the pair gains no net momentum. Both bodies are woken,
    // or a sleeping one would not respond.
    auto push = [&](const btVector3& force) {  // moves B relative to A
      b.applyCentralForce(force);
      a.applyCentralForce(-force);
      a.activate(true);
      b.activate(true);
    };
    auto turn = [&](const btVector3& torque) {
      b.applyTorque(torque);
      a.applyTorque(-torque);
      a.activate(true);
      b.activate(true);
    };

    const btVector3 angularTarget = eulerXYZ(joint.swapBodies ? f.targetRotation.inverse() : f.targetRotation);
    if (capped) {
      // Bullet's springs know no force limit: soften a spring whose pull would exceed it.
      static constexpr int kDriveOfAxis[6] = {0, 1, 2, 3, 4, 4};
      for (int axis = 0; axis < 6; ++axis) {
        const JointDrive& d = f.drives[kDriveOfAxis[axis]];
        if (!(d.positionSpring > 0) || !std::isfinite(d.maximumForce)) continue;
        // In slerp mode the angular springs are off and the torque has its own cap.
        if (axis >= 3 && f.mode == physics::RotationDriveMode::Slerp) continue;
        const float position = axis < 3 ? c.getRelativePivotPosition(axis) : c.getAngle(axis - 3);
        const float target = axis < 3 ? sign * f.targetPosition[axis] : angularTarget[axis - 3];
        const float error = std::fabs(target - position);
        const float scale = d.useAcceleration ? effectiveMass(j.own, j.connected, axis >= 3) : 1.0f;
        const float k = d.positionSpring * scale;
        // With spring 1000 and maximum 200, an error of 0.5 would pull with 500, so the stiffness
        // drops to 400 and the pull is 200. At an error of 0.1 the full 1000 is written back,
        // which is why this is set even below the cap. The test on the error avoids dividing by
        // zero.
        c.setStiffness(axis, error > 1e-6f ? std::min(k, d.maximumForce / error) : k, false);
      }
    }
    if (softLimits) {
      const float angleSign = joint.swapBodies ? 1.0f : -1.0f;
      for (int axis = 0; axis < 6; ++axis) {
        if (f.motion[axis] != JointMotion::Limited) continue;
        const physics::SoftJointLimitSpring& soft =
            axis < 3 ? f.linearSpring : (axis == 3 ? f.angularXSpring : f.angularYZSpring);
        if (!(soft.spring > 0)) continue;
        // The limits as Bullet would have held them, in its own measure of the axis.
        float lo, hi;
        if (axis < 3) {
          hi = std::fabs(f.linearLimit.limit);
          lo = -hi;
        } else if (axis == 3) {
          lo = std::min(angleSign * f.lowX.limit, angleSign * f.highX.limit) * math::kDeg2Rad;
          hi = std::max(angleSign * f.lowX.limit, angleSign * f.highX.limit) * math::kDeg2Rad;
        } else {
          hi = std::fabs(axis == 4 ? std::min(std::fabs(f.y.limit), 89.0f) : f.z.limit) * math::kDeg2Rad;
          lo = -hi;
        }
        const float position = axis < 3 ? c.getRelativePivotPosition(axis) : c.getAngle(axis - 3);
        // The position clamped to the limits; it differs from the position only when the axis is
        // past one.
        const float edge = position > hi ? hi : (position < lo ? lo : position);
        // Past the limit, its spring joins the axis's drive in Bullet's spring row, which
        // stays steady at any stiffness where an added force of our own would ring.
        static constexpr int kDriveOfAxis[6] = {0, 1, 2, 3, 4, 4};
        const JointDrive& d = f.drives[kDriveOfAxis[axis]];
        const bool drive = (d.positionSpring > 0 || d.positionDamper > 0) && d.maximumForce > 0 &&
                           !(axis >= 3 && f.mode == physics::RotationDriveMode::Slerp);
        const float scale = drive && d.useAcceleration ? effectiveMass(j.own, j.connected, axis >= 3) : 1.0f;
        const float driveK = drive ? d.positionSpring * scale : 0;
        const float driveC = drive ? d.positionDamper * scale : 0;
        const float driveTarget = axis < 3 ? sign * f.targetPosition[axis] : angularTarget[axis - 3];
        float k = driveK, damper = driveC, equilibrium = driveTarget;
        // Two springs on one axis act as one with the summed stiffness, resting at their weighted
        // mean. A drive of 100 towards 0 and a limit spring of 900 at edge 0.1 give 1000 resting
        // at 0.09; at position 0.2 both forms pull with 110.
        if (edge != position) {
          k += soft.spring;
          damper += soft.damper;
          equilibrium = k > 0 ? (driveK * driveTarget + soft.spring * edge) / k : edge;
        }
        // Back inside the limits with no drive, the axis must be released, or the spring set while
        // it was past the limit would go on pulling.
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
    // Bullet's damper brakes towards zero velocity. Adding damper times target velocity moves that
    // balance to the target: damper 50 and target 2 add a force of 100. Zero components need
    // nothing added.
    if (linearVelocityTarget) {
      for (int i = 0; i < 3; ++i) {
        const JointDrive& d = f.drives[i];
        if (!(d.positionDamper > 0) || joint.targetVelocity[i] == 0) continue;
        float force = d.positionDamper * joint.targetVelocity[i] * sign;
        if (d.useAcceleration) force *= effectiveMass(j.own, j.connected, false);
        force = math::clamp(force, -d.maximumForce, d.maximumForce);
        push(axesA.getColumn(i) * force);
      }
    }
    if (angularVelocityTarget) {
      for (int i = 0; i < 3; ++i) {
        // The turn about x has its own drive; the other two share drive 4.
        const JointDrive& d = f.drives[i == 0 ? 3 : 4];
        if (!(d.positionDamper > 0) || joint.targetAngularVelocity[i] == 0) continue;
        float torque = d.positionDamper * joint.targetAngularVelocity[i] * sign;
        if (d.useAcceleration) torque *= effectiveMass(j.own, j.connected, true);
        torque = math::clamp(torque, -d.maximumForce, d.maximumForce);
        turn(c.getAxis(i) * torque);
      }
    }
    if (slerp) {
      const JointDrive& d = f.slerp;
      // Rotation of B's joint frame relative to A's, and the turn still needed to reach the target.
      const btQuaternion qa = c.getCalculatedTransformA().getRotation();
      const btQuaternion qb = c.getCalculatedTransformB().getRotation();
      const btQuaternion relative = qa.inverse() * qb;
      const btQuaternion target = toBt(joint.swapBodies ? joint.targetRotation.inverse() : joint.targetRotation);
      // The remaining turn, expressed in A's joint frame; axesA carries it to world space below.
      btQuaternion error = target * relative.inverse();
      // A quaternion and its negative are the same rotation. Keeping w positive takes the short
      // way, 10 degrees instead of 350.
      if (error.getW() < 0) error = -error;
      const btScalar angle = error.getAngle();
      btVector3 axis = error.getAxis();
      // The axis of a vanishing rotation is meaningless, so a tiny angle counts as no error.
      const btVector3 angleError = axesA * (angle > 1e-6f ? axis * angle : btVector3(0, 0, 0));
      const btVector3 targetVelocity = axesA * toBt(joint.targetAngularVelocity) * sign;
      const btVector3 velocityError = targetVelocity - (b.getAngularVelocity() - a.getAngularVelocity());
      // Effective inertia along the correction: an explicit spring beyond a quarter of
      // what the step can carry would oscillate, so it is capped there.
      btVector3 dir = angleError.length2() > 1e-12f ? angleError.normalized()
                                                    : (velocityError.length2() > 1e-12f ? velocityError.normalized()
                                                                                        : btVector3(1, 0, 0));
      // Inverse inertias add along the correction, and an immovable body contributes zero. If
      // neither body can turn, the inertia falls back to 1.
      const float inverse = dir.dot(a.getInvInertiaTensorWorld() * dir) + dir.dot(b.getInvInertiaTensorWorld() * dir);
      const float inertia = inverse > 1e-9f ? 1 / inverse : 1.0f;
      const float massScale = d.useAcceleration ? inertia : 1.0f;
      // With inertia 2 and a step of 0.02 the spring is held to 0.25 * 2 / 0.0004 = 1250 and the
      // damper to 0.5 * 2 / 0.02 = 50.
      const float spring = std::min(d.positionSpring * massScale, 0.25f * inertia / (dt * dt));
      const float damper = std::min(d.positionDamper * massScale, 0.5f * inertia / dt);
      btVector3 torque = angleError * spring + velocityError * damper;
      // The whole vector is scaled, so the cap keeps the torque's direction.
      if (std::isfinite(d.maximumForce) && torque.length() > d.maximumForce)
        torque *= d.maximumForce / torque.length();
      turn(torque);
    }
  }
}

// Moves only the joint's own body; the connected one stays where the solver left it. Position and
// rotation are handled separately, and each is corrected only when all three of its axes are
// locked.
void BulletWorld::projectJoints() {
  for (auto& jr : joints_) {
    JointRecord& j = *jr;
    const physics::ConfigurableJoint& joint = *j.joint;
    if (!j.constraint || joint.projectionMode == physics::JointProjectionMode::None) continue;
    const JointLimitFields& f = j.applied.limits;
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    c.calculateTransforms();
    btRigidBody& own = *j.own->rb;
    const bool ownIsB = !joint.swapBodies;
    const btTransform& ownFrame = ownIsB ? c.getCalculatedTransformB() : c.getCalculatedTransformA();
    const btTransform& otherFrame = ownIsB ? c.getCalculatedTransformA() : c.getCalculatedTransformB();
    const bool linearLocked = f.motion[0] == JointMotion::Locked && f.motion[1] == JointMotion::Locked &&
                              f.motion[2] == JointMotion::Locked;
    const bool angularLocked = f.motion[3] == JointMotion::Locked && f.motion[4] == JointMotion::Locked &&
                               f.motion[5] == JointMotion::Locked;
    btTransform pose = own.getWorldTransform();
    bool moved = false;
    if (angularLocked) {
      // The world-space rotation that carries the own frame onto the other one, hence applied on
      // the left of the pose. With a projection angle of 5, a drift of 4 degrees is left to the
      // solver and one of 6 is removed entirely.
      const btQuaternion drift = otherFrame.getRotation() * ownFrame.getRotation().inverse();
      if (drift.getAngleShortestPath() * math::kRad2Deg > joint.projectionAngle) {
        pose.setRotation(drift * pose.getRotation());
        moved = true;
      }
    }
    if (linearLocked) {
      // The anchor is worked out from the pose as possibly just turned; the cached frame would
      // still show where it was before the rotation.
      const btVector3 anchorNow = pose * ((ownIsB ? c.getFrameOffsetB() : c.getFrameOffsetA()).getOrigin());
      const btVector3 drift = otherFrame.getOrigin() - anchorNow;
      if (drift.length() > joint.projectionDistance) {
        pose.setOrigin(pose.getOrigin() + drift);
        moved = true;
      }
    }
    if (moved) {
      // Only the pose is corrected; the velocities remain as the solver left them.
      own.setCenterOfMassTransform(pose);
      own.setInterpolationWorldTransform(pose);
    }
  }
}

// Applies edits outside the step. A changed frame field or a new configure request takes a fresh
// rest pose; other edits go through applyJointLimits and keep the present one.
void BulletWorld::applyJointSettings(physics::ConfigurableJoint& joint) {
  auto* j = static_cast<JointRecord*>(joint.physicsLink().record);
  if (!j || joint.physicsLink().world != this) return;
  refreshStructure();
  if (!j->constraint) return;
  const JointSnapshot now = JointSnapshot::of(joint);
  if (!(now.frame == j->applied.frame) || j->configureRequests != joint.configureRequests()) configureJoint(*j);
  else applyJointLimits(*j);
}

// Measured from the bodies' present poses, not those of the last solve. A joint without a
// constraint reads as zero.
Vec3 BulletWorld::jointPosition(const physics::ConfigurableJoint& joint) const {
  const JointRecord* j = record(joint);
  if (!j || !j->constraint) return {};
  j->constraint->calculateTransforms();
  const float sign = joint.swapBodies ? -1.0f : 1.0f;
  return Vec3{j->constraint->getRelativePivotPosition(0), j->constraint->getRelativePivotPosition(1),
              j->constraint->getRelativePivotPosition(2)} * sign;
}

Vec3 BulletWorld::jointAngles(const physics::ConfigurableJoint& joint) const {
  const JointRecord* j = record(joint);
  if (!j || !j->constraint) return {};
  j->constraint->calculateTransforms();
  const float sign = joint.swapBodies ? -1.0f : 1.0f;
  return Vec3{j->constraint->getAngle(0), j->constraint->getAngle(1), j->constraint->getAngle(2)} *
         (-math::kRad2Deg * sign);
}

}  // namespace openride::bullet

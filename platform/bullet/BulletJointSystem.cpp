/*
 * Keeps at most one Bullet six-axis spring constraint per configurable joint and rebuilds,
 * reframes or retunes it as settings and bodies change. Connecting resolves a record's two bodies,
 * then configuring stores the joint frames in object space and builds the constraint from them.
 * Applying limits copies the settings into the record and derives the plan that the drive phase
 * reads before each solve. Later settings are compared with that copy, so a change to limits alone
 * leaves the frames standing. After the solve, projection closes the drift of locked joints, and
 * the read-backs undo the swapped body order.
 */
#include "platform/bullet/BulletJointSystem.h"

#include <algorithm>
#include <cmath>

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/JointAxes.h"

namespace openride::bullet {

namespace {

using physics::JointDrive;
using physics::JointMotion;

// Builds a right-handed orthonormal basis: the primary direction is kept and the secondary loses
// its part along it. A zero primary falls back to X. For axis (0,0,2) and secondary (0,1,1), x is
// (0,0,1), y is (0,1,0) and z is (-1,0,0).
btMatrix3x3 jointAxes(const Vec3& axis, const Vec3& secondary) {
  btVector3 x = toBt(axis);
  if (x.length2() < 1e-10f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = toBt(secondary);
  y -= x * x.dot(y);
  if (y.length2() < 1e-10f) {
    // A secondary axis along the primary one: any perpendicular will do.
    y = std::fabs(x.x()) < 0.9f ? btVector3(1, 0, 0).cross(x) : btVector3(0, 1, 0).cross(x);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  // The constructor reads row by row, so this order puts x, y and z in the columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btTransform poseOf(const Transform& t) { return toBt(t.position(), t.rotation()); }

/// The constraint frames of both bodies, in their centre-of-mass frames.
std::pair<btTransform, btTransform> constraintFrames(const JointRecord& j) {
  // Bullet puts a body's origin at its centre of mass, while the stored frames are relative to the
  // object's transform, so comFrame is taken out. Without a connected body the other frame is
  // already in world space, which is also the space of Bullet's fixed body.
  const btTransform ownFrame = j.own->comFrame.inverse() * j.frameInOwn;
  const btTransform otherFrame =
      j.connected ? j.connected->comFrame.inverse() * j.frameInConnected : j.frameInConnected;
  return {ownFrame, otherFrame};
}

/// The plan of one axis, from the applied limits and drives.
AxisPlan planAxis(const JointLimitFields& f, int axis, bool swapBodies, const btVector3& angularTarget) {
  AxisPlan p;
  // The plan keeps pointers to these settings, so f must outlive it. applyLimits therefore passes
  // the record's own copy, not a temporary snapshot.
  p.drive = &driveOf(f, axis);
  p.limitSpring = &limitSpringOf(f, axis);
  const AxisRange range = rangeOf(f, axis, swapBodies);
  p.lower = range.lower;
  p.upper = range.upper;
  const float sign = swapBodies ? -1.0f : 1.0f;
  // The angular target was already inverted for swapped bodies before its angles were taken, so
  // only the linear one changes sign here: 0.2 becomes -0.2.
  p.target = axis < 3 ? sign * f.targetPosition[axis] : angularTarget[axis - 3];
  const JointDrive& d = *p.drive;
  const bool slerpAxis = axis >= 3 && f.mode == physics::RotationDriveMode::Slerp;
  // In Slerp mode one torque serves all three angular axes, so none of them counts as driven or
  // capped by itself.
  p.driven = (d.positionSpring > 0 || d.positionDamper > 0) && d.maximumForce > 0 && !slerpAxis;
  p.springCapped = d.positionSpring > 0 && std::isfinite(d.maximumForce) && !slerpAxis;
  p.softLimit = f.motion[axis] == JointMotion::Limited && p.limitSpring->spring > 0;
  return p;
}

JointDrivePlan planDrives(const physics::ConfigurableJoint& joint, const JointLimitFields& f) {
  JointDrivePlan plan;
  plan.sign = joint.swapBodies ? -1.0f : 1.0f;
  plan.angularTarget = eulerXYZ(joint.swapBodies ? f.targetRotation.inverse() : f.targetRotation);
  plan.slerp = f.mode == physics::RotationDriveMode::Slerp &&
               (f.slerp.positionSpring > 0 || f.slerp.positionDamper > 0) && f.slerp.maximumForce > 0;
  // This flag only tells the drive phase whether to look at the axes. It ignores Slerp mode, and
  // the flag of each axis then decides.
  for (const JointDrive& d : f.drives)
    plan.springCapped = plan.springCapped || (d.positionSpring > 0 && std::isfinite(d.maximumForce));
  for (int axis = 0; axis < 6; ++axis) {
    plan.axes[axis] = planAxis(f, axis, joint.swapBodies, plan.angularTarget);
    plan.softLimits = plan.softLimits || plan.axes[axis].softLimit;
  }
  return plan;
}

}  // namespace

// --- membership ---------------------------------------------------------------

JointRecord& BulletJointSystem::add(physics::ConfigurableJoint& joint) {
  // Records live on the heap so that references and the pointers held by bodies survive growth and
  // reordering of the list. The constraint itself waits until connect has found the bodies.
  auto rec = std::make_unique<JointRecord>();
  rec->joint = &joint;
  rec->index = joints_.size();
  joints_.push_back(std::move(rec));
  return *joints_.back();
}

void BulletJointSystem::remove(JointRecord& j) {
  dropConstraint(j);
  // The index is copied first because filling the slot destroys j. The last record takes the gap:
  // removing index 1 of 4 moves record 3 there and renumbers it to 1.
  const std::size_t i = j.index;
  if (i != joints_.size() - 1) {
    joints_[i] = std::move(joints_.back());
    joints_[i]->index = i;
  }
  joints_.pop_back();
}

void BulletJointSystem::clear() {
  for (auto& j : joints_) {
    dropConstraint(*j);
    j->joint->physicsLink() = {};
  }
  joints_.clear();
}

// A Bullet constraint refers to both of its bodies, so it must leave the world before either is
// destroyed. Both ends are forgotten, and the next connect looks them up again.
void BulletJointSystem::releaseBody(const BodyRecord& body) {
  for (auto& j : joints_) {
    if (j->own == &body || j->connected == &body) {
      dropConstraint(*j);
      j->own = j->connected = nullptr;
      j->needsConfigure = true;
    }
  }
}

void BulletJointSystem::connect(const std::function<BodyRecord*(physics::RigidBody&)>& recordOf) {
  for (auto& j : joints_) {
    physics::ConfigurableJoint& joint = *j->joint;
    auto* ownBody = joint.component<physics::RigidBody>();
    BodyRecord* own = ownBody ? recordOf(*ownBody) : nullptr;
    physics::RigidBody* other = joint.connectedBody.get();
    BodyRecord* connected = other ? recordOf(*other) : nullptr;
    // No connected body means a joint to the world, which is valid. One that is named but has no
    // record yet makes the joint wait, and a body cannot be joined to itself.
    const bool ready = own && (!other || connected) && own != connected;
    if (!ownBody && !j->warnedNoBody) {
      log::warn(joint.transform().path(), ": ConfigurableJoint needs a RigidBody on its object");
      j->warnedNoBody = true;
    }
    if (!ready) {
      dropConstraint(*j);
      j->own = j->connected = nullptr;
      continue;
    }
    if (own != j->own || connected != j->connected) {
      dropConstraint(*j);
      j->own = own;
      j->connected = connected;
      j->needsConfigure = true;
    }
    // The joint lists are only appended to here, so they must be empty before connect runs again
    // or they would hold duplicates.
    own->joints.push_back(j.get());
    if (connected) connected->joints.push_back(j.get());
    if (!j->constraint || j->needsConfigure) configure(*j, JointSnapshot::of(joint));
  }
}

void BulletJointSystem::dropConstraint(JointRecord& j) {
  if (!j.constraint) return;
  world_.removeConstraint(j.constraint.get());
  j.constraint.reset();
}

// --- settings -----------------------------------------------------------------

void BulletJointSystem::syncSettings() {
  for (auto& j : joints_) {
    if (!j->constraint) continue;
    const JointSnapshot now = JointSnapshot::of(*j->joint);
    // A changed frame or a new configure request takes the present pose as the rest pose. A change
    // to limits or drives alone must not, or the joint's zero would shift.
    if (!(now.frame == j->applied.frame) || j->configureRequests != j->joint->configureRequests()) {
      configure(*j, now);
    } else if (!(now.limits == j->applied.limits)) {
      applyLimits(*j);
    }
  }
}

void BulletJointSystem::applySettings(JointRecord& j) {
  if (!j.constraint) return;
  const JointSnapshot now = JointSnapshot::of(*j.joint);
  // Unlike syncSettings, this applies the limits even when they are unchanged, which also
  // recomputes drives scaled by effectiveMass.
  if (!(now.frame == j.applied.frame) || j.configureRequests != j.joint->configureRequests()) configure(j, now);
  else applyLimits(j);
}

void BulletJointSystem::configure(JointRecord& j, const JointSnapshot& now) {
  if (!j.own) return;
  physics::ConfigurableJoint& joint = *j.joint;
  const Transform& ownT = j.own->body->transform();
  const btMatrix3x3 axes = jointAxes(joint.axis, joint.secondaryAxis);
  const btMatrix3x3 worldAxes =
      joint.configuredInWorldSpace ? axes : btMatrix3x3(toBt(ownT.rotation())) * axes;
  const btTransform world(worldAxes, toBt(ownT.toWorldPoint(joint.anchor)));
  j.frameInOwn = poseOf(ownT).inverse() * world;
  // Both frames start from the same world frame, so the current pose reads as zero offset and zero
  // angle. An explicit connected anchor moves only the origin; the angles still start at zero.
  btTransform connectedWorld = world;
  if (j.connected) {
    const Transform& otherT = j.connected->body->transform();
    if (!joint.autoConfigureConnectedAnchor) connectedWorld.setOrigin(toBt(otherT.toWorldPoint(joint.connectedAnchor)));
    j.frameInConnected = poseOf(otherT).inverse() * connectedWorld;
  } else {
    if (!joint.autoConfigureConnectedAnchor) connectedWorld.setOrigin(toBt(joint.connectedAnchor));
    j.frameInConnected = connectedWorld;
  }
  // Bullet fixes the body order at construction and the collision flag when the constraint is
  // added, so a change to either needs a new constraint. Other changes can keep it.
  const bool rebuild = !j.constraint || j.applied.frame.swapBodies != joint.swapBodies ||
                       j.applied.frame.enableCollision != joint.enableCollision || j.needsConfigure;
  // A steered wheel asks for a new rest pose every step and nothing else: its
  // limits and drives stand as they were set, in the joint's own measure.
  const bool sameLimits = !rebuild && now.frame == j.applied.frame && now.limits == j.applied.limits;
  if (rebuild) {
    dropConstraint(j);
    btRigidBody& own = *j.own->rb;
    btRigidBody& other = j.connected ? *j.connected->rb : btTypedConstraint::getFixedBody();
    const auto [ownFrame, otherFrame] = constraintFrames(j);
    // Bullet measures B relative to A. Normally the joint's own body is B, and swapBodies makes it
    // A, which flips the sign of linear targets and readings.
    if (joint.swapBodies)
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(own, other, ownFrame, otherFrame, RO_XYZ);
    else
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(other, own, otherFrame, ownFrame, RO_XYZ);
    world_.addConstraint(j.constraint.get(), !joint.enableCollision);
  } else {
    refreshFrames(j);
  }
  j.needsConfigure = false;
  j.configureRequests = joint.configureRequests();
  // A new constraint has only Bullet's defaults and needs its limits. When this is skipped, the
  // applied snapshot already equals the current one.
  if (!sameLimits) applyLimits(j);
  // Sleeping bodies would not respond to the new frames or targets.
  j.own->rb->activate(true);
  if (j.connected) j.connected->rb->activate(true);
}

// Recomputes the centre-of-mass frames from the stored object-space ones, so a changed comFrame is
// taken up without a new rest pose. The order of bodies must match the one used at construction.
void BulletJointSystem::refreshFrames(JointRecord& j) {
  if (!j.constraint || !j.own) return;
  const auto [ownFrame, otherFrame] = constraintFrames(j);
  if (j.joint->swapBodies) j.constraint->setFrames(ownFrame, otherFrame);
  else j.constraint->setFrames(otherFrame, ownFrame);
}

void BulletJointSystem::applyLimits(JointRecord& j) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const physics::ConfigurableJoint& joint = *j.joint;
  // The snapshot must be stored before planning, because the plan points into it.
  j.applied = JointSnapshot::of(joint);
  j.plan = planDrives(joint, j.applied.limits);
  const JointLimitFields& f = j.applied.limits;
  const float h = stepLength_;

  for (int axis = 0; axis < 6; ++axis) {
    const AxisPlan& p = j.plan.axes[axis];
    // A limit with a spring is soft: the axis is free to Bullet and the spring pushes back past
    // the limit (softenLimits), so a hard knock can carry it beyond, as a fork bottoming out does.
    const JointMotion m = p.softLimit ? JointMotion::Free : f.motion[axis];
    if (m == JointMotion::Locked) c.setLimit(axis, 0, 0);
    else if (m == JointMotion::Limited) c.setLimit(axis, p.lower, p.upper);
    else c.setLimit(axis, 1, -1);  // lower above upper: free

    // A soft limit corrects its error at the rate the spring and damper would.
    const physics::SoftJointLimitSpring& s = *p.limitSpring;
    // With a step of 0.02, a spring of 1000 and a damper of 5 this gives 20 / 25 = 0.8. Without a
    // spring it is 0.2.
    const float erp = s.spring > 0 ? math::clamp(h * s.spring / (h * s.spring + s.damper), 0.01f, 1.0f) : 0.2f;
    c.setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
    c.setBounce(axis, math::clamp01(bouncinessOf(f, axis)));

    if (axis >= 3 && f.mode != physics::RotationDriveMode::XYAndZ) {
      c.enableSpring(axis, false);  // the slerp drive is applied as a torque each step
      continue;
    }
    const JointDrive& d = *p.drive;
    // On an undriven axis with a soft limit, softenLimits switches the spring back on during the
    // drive phase once the limit is passed.
    if ((d.positionSpring <= 0 && d.positionDamper <= 0) || !(d.maximumForce > 0)) {
      c.enableSpring(axis, false);
      continue;
    }
    // An acceleration drive is given per unit of mass: a spring of 50 at an effective mass of 4
    // becomes 200.
    const float scale = d.useAcceleration ? effectiveMass(j.own, j.connected, axis >= 3) : 1.0f;
    c.enableSpring(axis, true);
    // The last argument tells Bullet whether it may lower the value for stability: stiffness
    // stands as given, damping may be reduced.
    c.setStiffness(axis, d.positionSpring * scale, false);
    c.setDamping(axis, d.positionDamper * scale, true);
    c.setEquilibriumPoint(axis, p.target);
  }
  // The joint gets the higher iteration count of its two bodies.
  const int iterations = std::max(j.own->body->solverIterations(), j.connected ? j.connected->body->solverIterations() : 0);
  c.setOverrideNumSolverIterations(iterations);
}

// --- after the solve ----------------------------------------------------------

void BulletJointSystem::project() {
  for (auto& jr : joints_) {
    JointRecord& j = *jr;
    const physics::ConfigurableJoint& joint = *j.joint;
    if (!j.constraint || joint.projectionMode == physics::JointProjectionMode::None) continue;
    const JointLimitFields& f = j.applied.limits;
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    // The solve has moved the bodies, so the cached frames must be refreshed first.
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
      const btQuaternion drift = otherFrame.getRotation() * ownFrame.getRotation().inverse();
      if (drift.getAngleShortestPath() * math::kRad2Deg > joint.projectionAngle) {
        pose.setRotation(drift * pose.getRotation());
        moved = true;
      }
    }
    if (linearLocked) {
      // Turning the body about its centre of mass also moves its anchor, so the anchor is taken
      // from the corrected pose, after the angular step.
      const btVector3 anchorNow = pose * ((ownIsB ? c.getFrameOffsetB() : c.getFrameOffsetA()).getOrigin());
      const btVector3 drift = otherFrame.getOrigin() - anchorNow;
      if (drift.length() > joint.projectionDistance) {
        pose.setOrigin(pose.getOrigin() + drift);
        moved = true;
      }
    }
    if (moved) {
      own.setCenterOfMassTransform(pose);
      own.setInterpolationWorldTransform(pose);
    }
  }
}

// --- read-back ----------------------------------------------------------------

Vec3 BulletJointSystem::position(const JointRecord& j) const {
  if (!j.constraint) return {};
  j.constraint->calculateTransforms();
  // The sign undoes the swapped order, so the offset is that of the own body from the other.
  // Without a constraint the result is zero.
  const float sign = j.joint->swapBodies ? -1.0f : 1.0f;
  return Vec3{j.constraint->getRelativePivotPosition(0), j.constraint->getRelativePivotPosition(1),
              j.constraint->getRelativePivotPosition(2)} * sign;
}

Vec3 BulletJointSystem::angles(const JointRecord& j) const {
  if (!j.constraint) return {};
  j.constraint->calculateTransforms();
  const float sign = j.joint->swapBodies ? -1.0f : 1.0f;
  // Bullet's radians become degrees with the sign reversed: 0.5 reads as about -28.6, or 28.6 with
  // swapped bodies.
  return Vec3{j.constraint->getAngle(0), j.constraint->getAngle(1), j.constraint->getAngle(2)} *
         (-math::kRad2Deg * sign);
}

}  // namespace openride::bullet

/*
 * Sets up a joint's slerp drive once, then steers it in late updates from the local rotation of
 * its animated bone. The inverse start rotation stored in onStart is the zero point for each later
 * target. The first late update that has both a joint and a bone also runs CopyInitialPositions.
 */
#include "game/rider/MotoRagdollJointConfig.h"

#include "core/scene/Engine.h"
#include "game/rider/MotoRagdollJointImitation.h"

namespace openride::rider {

void MotoRagdollJointConfig::onStart() {
  ragdollJointImitation =
      Ref<MotoRagdollJointImitation>(object().scene().engine().findFirst<MotoRagdollJointImitation>());
  maxForce = 2000;
  springForce = 0;
  springDamping = 0;
  targetVel = {};
  // Copied once here, so AddJointFollowScript must have set both values before this runs; a joint
  // with no same-named bone keeps 0 for both.
  drive.positionSpring = torqueForce;
  drive.positionDamper = angularDamping;
  drive.maximumForce = maxForce;
  spring.spring = springForce;
  spring.damper = springDamping;

  joint = Ref<physics::ConfigurableJoint>(component<physics::ConfigurableJoint>());
  if (joint) {
    using physics::JointMotion;
    physics::ConfigurableJoint& j = *joint;
    j.slerpDrive = drive;
    j.linearLimitSpring = spring;
    j.rotationDriveMode = physics::RotationDriveMode::Slerp;
    j.targetAngularVelocity = targetVel;
    j.configuredInWorldSpace = false;
    j.swapBodies = true;
    // A joint limited on all three axes keeps its limits; any other turns freely.
    const bool allLimited = j.angularXMotion == JointMotion::Limited && j.angularYMotion == JointMotion::Limited &&
                            j.angularZMotion == JointMotion::Limited;
    if (!allLimited) j.angularXMotion = j.angularYMotion = j.angularZMotion = JointMotion::Free;
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.applySettings();
  }
  if (target) startingRotation = target->localRotation().inverse();
}

void MotoRagdollJointConfig::onLateUpdate() {
  if (!joint || !target) return;
  // A bone at 30 degrees about one axis at the start and at 50 now gives a target of 20.
  joint->targetRotation = target->localRotation() * startingRotation;
  if (onAnimatorIK) return;
  if (ragdollJointImitation) ragdollJointImitation->CopyInitialPositions();
  onAnimatorIK = true;
}

}  // namespace openride::rider

#pragma once
// Added at run time to every jointed part of the ragdoll: a slerp drive pulls
// the joint, with the ragdoll's stiffness and damping, towards the rotation
// its animated bone has taken since the start.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/JointTypes.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::rider {

class MotoRagdollJointImitation;

class MotoRagdollJointConfig : public Component {
 public:
  OPENRIDE_COMPONENT(MotoRagdollJointConfig)

  /// Drive spring (N·m/rad) and damper (N·m·s/rad): the ragdoll's Stiffness and damping.
  float torqueForce = 0;
  float angularDamping = 0;
  /// Drive torque limit (N·m).
  float maxForce = 2000;
  /// Linear limit spring and damper: none, the limbs hang on hard limits.
  float springForce = 0;
  float springDamping = 0;
  /// Angular velocity the drive aims for (rad/s).
  Vec3 targetVel{};
  /// The animated bone this joint imitates.
  Ref<Transform> target;
  physics::JointDrive drive;
  physics::SoftJointLimitSpring spring;
  Ref<physics::ConfigurableJoint> joint;
  /// Inverse of the bone's local rotation at the start: the drive follows its change since.
  Quat startingRotation;
  Ref<MotoRagdollJointImitation> ragdollJointImitation;
  /// The one-time pose copy has been asked for.
  bool onAnimatorIK = false;

  template <class F>
  void describe(F& f) {
    f("torqueForce", torqueForce);
    f("angularDamping", angularDamping);
    f("maxForce", maxForce);
  }

  void onStart() override;
  void onLateUpdate() override;
};

}  // namespace openride::rider

#pragma once
// A joint between this object's RigidBody and a connected body (or the world),
// with each of its three linear and three angular axes locked, limited or free,
// and drives pulling axes towards targets.
//
// The joint frame: its origin is `anchor` and its axes are `axis` (x),
// `secondaryAxis` (y, made perpendicular) and their cross product (z), all in
// this object's frame (world axes when configuredInWorldSpace). The rest pose
// is the bodies' relative pose when the joint is configured: when it is
// enabled, and again whenever anchor, axis or secondaryAxis change (setAxis
// rebuilds it from the bodies' current rotations, as steering needs).
//
// Positions and angles are of this body's anchor frame relative to the
// connected body's frame at rest, in joint axes: metres and degrees.
// Settings are read at each step; applySettings() applies them at once.
#include <cstdint>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/JointTypes.h"
#include "core/physics/PhysicsLink.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::physics {

class RigidBody;

class ConfigurableJoint : public Component {
 public:
  OPENRIDE_COMPONENT(ConfigurableJoint)
  ~ConfigurableJoint() override;

  /// The other body; empty: the joint holds this body to the world.
  Ref<RigidBody> connectedBody;
  /// Joint origin in this object's frame (metres).
  Vec3 anchor{};
  /// Primary axis (joint x) in this object's frame.
  Vec3 axis{1, 0, 0};
  /// Secondary axis (joint y) in this object's frame.
  Vec3 secondaryAxis{0, 1, 0};
  /// Place the connected body's anchor where this one is at configuration; else use connectedAnchor.
  bool autoConfigureConnectedAnchor = true;
  /// Anchor in the connected body's frame (metres), when not configured automatically.
  Vec3 connectedAnchor{};

  JointMotion xMotion = JointMotion::Free;
  JointMotion yMotion = JointMotion::Free;
  JointMotion zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free;
  JointMotion angularYMotion = JointMotion::Free;
  JointMotion angularZMotion = JointMotion::Free;

  /// Travel of the limited linear axes, either way from the rest position (metres).
  SoftJointLimit linearLimit;
  /// Softness of the linear limit.
  SoftJointLimitSpring linearLimitSpring;
  /// Lower and upper angle of angular x (degrees, lower ≤ 0 ≤ upper).
  SoftJointLimit lowAngularXLimit{-45};
  SoftJointLimit highAngularXLimit{45};
  /// Angular y and z turn up to ± their limit (degrees, below 90 for y).
  SoftJointLimit angularYLimit{45};
  SoftJointLimit angularZLimit{45};
  SoftJointLimitSpring angularXLimitSpring;
  SoftJointLimitSpring angularYZLimitSpring;

  /// Drives along joint x, y and z towards targetPosition / targetVelocity.
  JointDrive xDrive;
  JointDrive yDrive;
  JointDrive zDrive;
  /// Angular drives towards targetRotation / targetAngularVelocity: x, and y with z.
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  /// One drive about the shortest arc to targetRotation, used in Slerp mode.
  JointDrive slerpDrive;
  RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;

  /// Where the drives pull this body's anchor, in joint axes relative to rest (metres).
  Vec3 targetPosition{};
  /// Linear velocity the drive dampers aim for, in joint axes (m/s).
  Vec3 targetVelocity{};
  /// Rotation the angular drives pull towards, relative to rest, in joint axes.
  Quat targetRotation{};
  /// Angular velocity the angular dampers aim for, in joint axes (rad/s).
  Vec3 targetAngularVelocity{};

  /// Joint axes are world axes instead of this object's.
  bool configuredInWorldSpace = false;
  /// Exchanges the roles of the two bodies (the drives then move the connected one).
  bool swapBodies = false;
  /// The two bodies collide with each other.
  bool enableCollision = false;
  JointProjectionMode projectionMode = JointProjectionMode::None;
  /// Drift of a locked linear axis beyond which the body is snapped back (metres).
  float projectionDistance = 0.1f;
  /// Drift of locked angular axes beyond which the body is snapped back (degrees).
  float projectionAngle = 180;
  /// Kept for scenes; the solver needs no preparation step to switch off.
  bool enablePreprocessing = true;

  template <class F>
  void describe(F& f) {
    f("connectedBody", connectedBody);
    f("anchor", anchor);
    f("axis", axis);
    f("secondaryAxis", secondaryAxis);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    f("connectedAnchor", connectedAnchor);
    f("xMotion", xMotion);
    f("yMotion", yMotion);
    f("zMotion", zMotion);
    f("angularXMotion", angularXMotion);
    f("angularYMotion", angularYMotion);
    f("angularZMotion", angularZMotion);
    f("linearLimit", linearLimit);
    f("linearLimitSpring", linearLimitSpring);
    f("lowAngularXLimit", lowAngularXLimit);
    f("highAngularXLimit", highAngularXLimit);
    f("angularYLimit", angularYLimit);
    f("angularZLimit", angularZLimit);
    f("angularXLimitSpring", angularXLimitSpring);
    f("angularYZLimitSpring", angularYZLimitSpring);
    f("xDrive", xDrive);
    f("yDrive", yDrive);
    f("zDrive", zDrive);
    f("angularXDrive", angularXDrive);
    f("angularYZDrive", angularYZDrive);
    f("slerpDrive", slerpDrive);
    f("rotationDriveMode", rotationDriveMode);
    f("targetPosition", targetPosition);
    f("targetVelocity", targetVelocity);
    f("targetRotation", targetRotation);
    f("targetAngularVelocity", targetAngularVelocity);
    f("configuredInWorldSpace", configuredInWorldSpace);
    f("swapBodies", swapBodies);
    f("enableCollision", enableCollision);
    f("projectionMode", projectionMode);
    f("projectionDistance", projectionDistance);
    f("projectionAngle", projectionAngle);
    f("enablePreprocessing", enablePreprocessing);
  }

  void onEnable() override;
  void onDisable() override;

  /// Sets the primary axis and rebuilds the joint frame from the bodies' current rotations.
  void setAxis(const Vec3& primary);
  /// Rebuilds the rest pose from the bodies' current poses at the next step.
  void reconfigure() { ++configureRequests_; }
  /// Applies edited fields now instead of at the next step.
  void applySettings();

  /// Current offset of this body's anchor from rest, in joint axes (metres).
  Vec3 currentPosition() const;
  /// Current angles about joint x, y, z from rest (degrees, -180..180).
  Vec3 currentAngles() const;

  std::uint64_t configureRequests() const { return configureRequests_; }
  PhysicsLink& physicsLink() { return link_; }

 private:
  std::uint64_t configureRequests_ = 0;
  PhysicsLink link_;
};

}  // namespace openride::physics

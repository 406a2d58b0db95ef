#pragma once
// The joint fields that shape the constraint, copied so that edits made by
// game code are noticed at the next step.
#include <array>

#include "core/physics/ConfigurableJoint.h"

namespace openride::bullet {

/// Fields that move the rest pose when they change.
struct JointFrameFields {
  const void* connected = nullptr;
  Vec3 anchor{}, axis{}, secondaryAxis{}, connectedAnchor{};
  bool autoConfigureConnectedAnchor = true, configuredInWorldSpace = false, swapBodies = false, enableCollision = false;
  bool operator==(const JointFrameFields&) const = default;
};

/// Fields that only change limits and drives.
struct JointLimitFields {
  std::array<physics::JointMotion, 6> motion{};  // x, y, z, angular x, angular y, angular z
  physics::SoftJointLimit linearLimit, lowX, highX, y, z;
  physics::SoftJointLimitSpring linearSpring, angularXSpring, angularYZSpring;
  std::array<physics::JointDrive, 5> drives{};   // x, y, z, angular x, angular yz
  physics::JointDrive slerp;
  physics::RotationDriveMode mode = physics::RotationDriveMode::XYAndZ;
  Vec3 targetPosition{};
  Quat targetRotation{};
  bool operator==(const JointLimitFields&) const = default;
};

struct JointSnapshot {
  JointFrameFields frame;
  JointLimitFields limits;
  bool valid = false;

  static JointSnapshot of(const physics::ConfigurableJoint& j) {
    JointSnapshot s;
    s.valid = true;
    s.frame.connected = j.connectedBody.get();
    s.frame.anchor = j.anchor;
    s.frame.axis = j.axis;
    s.frame.secondaryAxis = j.secondaryAxis;
    s.frame.connectedAnchor = j.connectedAnchor;
    s.frame.autoConfigureConnectedAnchor = j.autoConfigureConnectedAnchor;
    s.frame.configuredInWorldSpace = j.configuredInWorldSpace;
    s.frame.swapBodies = j.swapBodies;
    s.frame.enableCollision = j.enableCollision;
    auto& l = s.limits;
    l.motion = {j.xMotion, j.yMotion, j.zMotion, j.angularXMotion, j.angularYMotion, j.angularZMotion};
    l.linearLimit = j.linearLimit;
    l.lowX = j.lowAngularXLimit;
    l.highX = j.highAngularXLimit;
    l.y = j.angularYLimit;
    l.z = j.angularZLimit;
    l.linearSpring = j.linearLimitSpring;
    l.angularXSpring = j.angularXLimitSpring;
    l.angularYZSpring = j.angularYZLimitSpring;
    l.drives = {j.xDrive, j.yDrive, j.zDrive, j.angularXDrive, j.angularYZDrive};
    l.slerp = j.slerpDrive;
    l.mode = j.rotationDriveMode;
    l.targetPosition = j.targetPosition;
    l.targetRotation = j.targetRotation;
    return s;
  }
};

}  // namespace openride::bullet

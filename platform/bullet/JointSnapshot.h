#pragma once
// The joint fields that shape the constraint, copied so that edits made by
// game code are noticed at the next step.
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
  physics::JointMotion motion[6]{};
  physics::SoftJointLimit linearLimit, lowX, highX, y, z;
  physics::SoftJointLimitSpring linearSpring, angularXSpring, angularYZSpring;
  physics::JointDrive drives[5]{};  // x, y, z, angular x, angular yz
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
    l.motion[0] = j.xMotion;
    l.motion[1] = j.yMotion;
    l.motion[2] = j.zMotion;
    l.motion[3] = j.angularXMotion;
    l.motion[4] = j.angularYMotion;
    l.motion[5] = j.angularZMotion;
    l.linearLimit = j.linearLimit;
    l.lowX = j.lowAngularXLimit;
    l.highX = j.highAngularXLimit;
    l.y = j.angularYLimit;
    l.z = j.angularZLimit;
    l.linearSpring = j.linearLimitSpring;
    l.angularXSpring = j.angularXLimitSpring;
    l.angularYZSpring = j.angularYZLimitSpring;
    l.drives[0] = j.xDrive;
    l.drives[1] = j.yDrive;
    l.drives[2] = j.zDrive;
    l.drives[3] = j.angularXDrive;
    l.drives[4] = j.angularYZDrive;
    l.slerp = j.slerpDrive;
    l.mode = j.rotationDriveMode;
    l.targetPosition = j.targetPosition;
    l.targetRotation = j.targetRotation;
    return s;
  }
};

}  // namespace openride::bullet

#pragma once
// The backend's state for one registered ConfigurableJoint.
#include <cstdint>
#include <memory>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "core/physics/ConfigurableJoint.h"
#include "platform/bullet/JointSnapshot.h"

namespace openride::bullet {

struct BodyRecord;

struct JointRecord {
  physics::ConfigurableJoint* joint = nullptr;
  /// The joint's own body and the connected one (null: the world).
  BodyRecord* own = nullptr;
  BodyRecord* connected = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  /// Joint frames in the objects' frames (unscaled): the rest pose.
  btTransform frameInOwn = btTransform::getIdentity();
  btTransform frameInConnected = btTransform::getIdentity();  // world frame when not connected
  JointSnapshot applied;
  std::uint64_t configureRequests = 0;
  bool needsConfigure = true;
  bool warnedNoBody = false;
  std::size_t index = 0;
};

}  // namespace openride::bullet

#pragma once
// The backend's state for one registered ConfigurableJoint.
#include <cstdint>
#include <memory>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "core/physics/ConfigurableJoint.h"
#include "platform/bullet/JointSnapshot.h"

namespace openride::bullet {

struct BodyRecord;

/// One axis of the constraint (0-2 linear, 3-5 angular) in Bullet's measure.
struct AxisPlan {
  /// The drive that moves this axis (angular y and z share one).
  const physics::JointDrive* drive = nullptr;
  /// Softness of the axis's limit.
  const physics::SoftJointLimitSpring* limitSpring = nullptr;
  /// The limit's range (metres or radians); meaningful when the axis is limited.
  float lower = 0, upper = 0;
  /// Where the position drive pulls (metres or radians).
  float target = 0;
  /// The position drive takes part in Bullet's spring row (not the slerp drive's axes).
  bool driven = false;
  /// A position spring with a force limit, which Bullet's springs do not know.
  bool springCapped = false;
  /// A limit with a spring: free to Bullet, pushed back by the spring row past its edge.
  bool softLimit = false;
};

/// What the step's drive phase does for a joint, worked out when its limits
/// and drives change rather than at every step.
struct JointDrivePlan {
  AxisPlan axes[6];
  /// Bullet's XYZ angles of the target rotation.
  btVector3 angularTarget{0, 0, 0};
  /// -1 when swapBodies turns Bullet's measure the other way round.
  float sign = 1;
  bool slerp = false;        // the slerp drive is on and strong enough to act
  bool springCapped = false; // some drive's spring has a force limit
  bool softLimits = false;   // some axis has a soft limit
};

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
  /// Built from `applied` each time it is taken.
  JointDrivePlan plan;
  std::uint64_t configureRequests = 0;
  bool needsConfigure = true;
  bool warnedNoBody = false;
  std::size_t index = 0;
};

}  // namespace openride::bullet

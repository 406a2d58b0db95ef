#pragma once
// Small enumerations shared by bodies, colliders and queries.
#include "core/reflect/EnumNames.h"

namespace openride::physics {

/// How a force or torque passed to a RigidBody is applied.
enum class ForceKind {
  Force,           // continuous: newtons (or N·m), integrated over the step, divided by the mass
  Acceleration,    // continuous: m/s² (or rad/s²), integrated over the step, mass ignored
  Impulse,         // instantaneous: N·s (or N·m·s), divided by the mass
  VelocityChange,  // instantaneous: m/s (or rad/s), mass ignored
};

/// Axes a body may not move along or turn about, in world axes; combine with |.
enum class RigidBodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6),
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool hasFlag(RigidBodyConstraints set, RigidBodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}
/// Written as the list of the single flags a set holds: ["freezeRotationX", "freezeRotationZ"].
constexpr EnumNames<RigidBodyConstraints, 6> describeFlags(RigidBodyConstraints) {
  return {{{RigidBodyConstraints::FreezePositionX, "freezePositionX"},
           {RigidBodyConstraints::FreezePositionY, "freezePositionY"},
           {RigidBodyConstraints::FreezePositionZ, "freezePositionZ"},
           {RigidBodyConstraints::FreezeRotationX, "freezeRotationX"},
           {RigidBodyConstraints::FreezeRotationY, "freezeRotationY"},
           {RigidBodyConstraints::FreezeRotationZ, "freezeRotationZ"}}};
}

/// Discrete tests overlaps at the end of each step; Continuous also sweeps fast bodies
/// so that they cannot tunnel through thin walls.
enum class CollisionDetection { Discrete, Continuous };
constexpr EnumNames<CollisionDetection, 2> describeEnum(CollisionDetection) {
  return {{{CollisionDetection::Discrete, "discrete"}, {CollisionDetection::Continuous, "continuous"}}};
}

/// How the values of two friction materials in contact are combined.
enum class CombineMode { Average, Minimum, Multiply, Maximum };
constexpr EnumNames<CombineMode, 4> describeEnum(CombineMode) {
  return {{{CombineMode::Average, "average"},
           {CombineMode::Minimum, "minimum"},
           {CombineMode::Multiply, "multiply"},
           {CombineMode::Maximum, "maximum"}}};
}

/// Whether a ray reports trigger colliders. Rays skip them by default, so a trigger
/// volume on a bike never hides the ground from the ground probes.
enum class TriggerQuery { Ignore, Collide };

}  // namespace openride::physics

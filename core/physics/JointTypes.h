#pragma once
// Value types of the configurable joint's settings.
#include "core/math/MathUtil.h"
#include "core/reflect/EnumNames.h"

namespace openride::physics {

/// Freedom of one joint axis.
enum class JointMotion { Locked, Limited, Free };
constexpr EnumNames<JointMotion, 3> describeEnum(JointMotion) {
  return {{{JointMotion::Locked, "locked"}, {JointMotion::Limited, "limited"}, {JointMotion::Free, "free"}}};
}

/// How the angular drives act: per axis (x, then y and z together) or as one slerp drive.
enum class RotationDriveMode { XYAndZ, Slerp };
constexpr EnumNames<RotationDriveMode, 2> describeEnum(RotationDriveMode) {
  return {{{RotationDriveMode::XYAndZ, "xyAndZ"}, {RotationDriveMode::Slerp, "slerp"}}};
}

/// Whether the joint snaps a body back when the solver lets it drift too far.
enum class JointProjectionMode { None, PositionAndRotation };
constexpr EnumNames<JointProjectionMode, 2> describeEnum(JointProjectionMode) {
  return {{{JointProjectionMode::None, "none"},
           {JointProjectionMode::PositionAndRotation, "positionAndRotation"}}};
}

/// A spring-damper pulling an axis towards its target position and velocity.
struct JointDrive {
  /// Stiffness towards the target: N/m on linear axes, N·m/rad on angular ones.
  float positionSpring = 0;
  /// Damping towards the target velocity: N·s/m, or N·m·s/rad.
  float positionDamper = 0;
  /// Largest force (N) or torque (N·m) the drive may use; infinity for no limit.
  float maximumForce = math::kInfinity;
  /// Spring and damper act as accelerations, independent of the bodies' masses.
  bool useAcceleration = false;

  template <class F>
  void describe(F& f) {
    f("positionSpring", positionSpring);
    f("positionDamper", positionDamper);
    f("maximumForce", maximumForce);
    f("useAcceleration", useAcceleration);
  }
  bool operator==(const JointDrive&) const = default;
};

/// Where a limited axis stops.
struct SoftJointLimit {
  /// Metres from the anchor on linear axes; degrees on angular ones.
  float limit = 0;
  /// Share of the speed kept when bouncing off the limit (0..1).
  float bounciness = 0;
  /// Distance before the limit at which it starts acting (metres or degrees).
  float contactDistance = 0;

  template <class F>
  void describe(F& f) {
    f("limit", limit);
    f("bounciness", bounciness);
    f("contactDistance", contactDistance);
  }
  bool operator==(const SoftJointLimit&) const = default;
};

/// Softness of a limit: 0 spring is a hard stop.
struct SoftJointLimitSpring {
  /// N/m (or N·m/rad) pushing back past the limit.
  float spring = 0;
  /// N·s/m (or N·m·s/rad) against the speed past the limit.
  float damper = 0;

  template <class F>
  void describe(F& f) {
    f("spring", spring);
    f("damper", damper);
  }
  bool operator==(const SoftJointLimitSpring&) const = default;
};

}  // namespace openride::physics

#pragma once
// Turns an object so one of its axes points at its weighted sources (the
// head looking down the road), optionally keeping another axis towards an up
// direction.
#include <vector>

#include "core/anim/RigConstraint.h"
#include "core/anim/WeightedSource.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/reflect/EnumNames.h"

namespace openride::anim {

/// An axis of the constrained object's own frame.
enum class RigAxis { X = 0, NegativeX = 1, Y = 2, NegativeY = 3, Z = 4, NegativeZ = 5 };
constexpr EnumNames<RigAxis, 6> describeEnum(RigAxis) {
  return {{{RigAxis::X, "x"},
           {RigAxis::NegativeX, "negativeX"},
           {RigAxis::Y, "y"},
           {RigAxis::NegativeY, "negativeY"},
           {RigAxis::Z, "z"},
           {RigAxis::NegativeZ, "negativeZ"}}};
}

/// Which way the up axis is kept.
enum class AimUp {
  None = 0,         // only the aim axis is turned; the twist about it stays
  SceneUp = 1,      // towards the world's up (0, 1, 0)
  ObjectUp = 2,     // towards `worldUpObject`'s rotation applied to `worldUpVector`
  Vector = 3,       // towards `worldUpVector` in world space
};
constexpr EnumNames<AimUp, 4> describeEnum(AimUp) {
  return {{{AimUp::None, "none"},
           {AimUp::SceneUp, "sceneUp"},
           {AimUp::ObjectUp, "objectUp"},
           {AimUp::Vector, "vector"}}};
}

Vec3 rigAxisVector(RigAxis axis);

struct MultiAimData {
  Ref<Transform> constrainedObject;
  std::vector<WeightedSource> sourceObjects;
  RigAxis aimAxis = RigAxis::Z;  // the object's axis that points at the sources
  RigAxis upAxis = RigAxis::Y;   // the object's axis kept towards the up direction
  AimUp worldUpType = AimUp::None;
  Vec3 worldUpVector{0, 1, 0};   // up direction for ObjectUp (in that object's frame) and Vector (world)
  Ref<Transform> worldUpObject;  // for ObjectUp
  bool maintainOffset = false;   // keep the rotation relative to the aim as found on the first solve
  Vec3 offset;                   // extra turn after aiming, Euler degrees (pitch, yaw, roll); unused with maintainOffset
  float maxTurn = 180;           // largest turn away from the animated pose, degrees (0 to 180)

  template <class F> void describe(F& f) {
    f("constrainedObject", constrainedObject);
    f("sourceObjects", sourceObjects);
    f("aimAxis", aimAxis);
    f("upAxis", upAxis);
    f("worldUpType", worldUpType);
    f("worldUpVector", worldUpVector);
    f("worldUpObject", worldUpObject);
    f("maintainOffset", maintainOffset);
    f("offset", offset);
    f("maxTurn", maxTurn);
  }
};

class MultiAimConstraint : public RigConstraint {
 public:
  OPENRIDE_COMPONENT(MultiAimConstraint)

  MultiAimData data;

  template <class F> void describe(F& f) {
    f("weight", weight);
    f("data", data);
  }

  void solve(float rigWeight) override;
  void drivenTransforms(std::vector<Transform*>& out) const override;

 private:
  /// The world rotation that aims the object from `rotation` at `direction`, before any offset.
  Quat aimed(const Quat& rotation, const Vec3& direction) const;

  bool offsetTaken_ = false;
  Quat offset_;
};

}  // namespace openride::anim

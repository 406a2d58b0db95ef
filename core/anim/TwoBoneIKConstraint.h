#pragma once
// Reaches a limb's tip for a target: the root bone swings, the mid joint
// bends towards the hint, the tip takes the target's rotation. A leg is
// root = thigh, mid = knee, tip = foot; an arm is upper arm, elbow, hand.
#include <vector>

#include "core/anim/RigConstraint.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::anim {

struct TwoBoneIKData {
  Ref<Transform> root;
  Ref<Transform> mid;     // below root
  Ref<Transform> tip;     // below mid
  Ref<Transform> target;  // where the tip goes
  Ref<Transform> hint;    // optional: the mid joint bends towards it
  float targetPositionWeight = 1;  // share of the target's position, 0 to 1
  float targetRotationWeight = 1;  // share of the target's rotation for the tip, 0 to 1
  float hintWeight = 1;            // share of the hint's bend direction, 0 to 1
  bool maintainTargetPositionOffset = false;  // keep the tip's offset from the target as found on the first solve
  bool maintainTargetRotationOffset = false;  // keep the tip's rotation relative to the target as first found

  template <class F> void describe(F& f) {
    f("root", root);
    f("mid", mid);
    f("tip", tip);
    f("target", target);
    f("hint", hint);
    f("targetPositionWeight", targetPositionWeight);
    f("targetRotationWeight", targetRotationWeight);
    f("hintWeight", hintWeight);
    f("maintainTargetPositionOffset", maintainTargetPositionOffset);
    f("maintainTargetRotationOffset", maintainTargetRotationOffset);
  }
};

class TwoBoneIKConstraint : public RigConstraint {
 public:
  OPENRIDE_COMPONENT(TwoBoneIKConstraint)

  TwoBoneIKData data;

  template <class F> void describe(F& f) {
    f("weight", weight);
    f("data", data);
  }

  void solve(float rigWeight) override;
  void drivenTransforms(std::vector<Transform*>& out) const override;

 private:
  bool chainIsValid(Transform& root, Transform& mid, Transform& tip);

  bool offsetsTaken_ = false;
  Vec3 positionOffset_;  // tip from target, in the target's frame
  Quat rotationOffset_;  // tip relative to target
  bool warned_ = false;
};

}  // namespace openride::anim

#pragma once
// Moves and turns an object as if it were the child of its weighted sources
// (the hips held by a target on the seat, a hand by a grip).
#include <vector>

#include "core/anim/RigConstraint.h"
#include "core/anim/WeightedSource.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::anim {

struct MultiParentData {
  Ref<Transform> constrainedObject;
  std::vector<WeightedSource> sourceObjects;
  bool maintainPositionOffset = false;  // keep the object's offset from each source as found on the first solve
  bool maintainRotationOffset = false;  // keep its rotation relative to each source as first found
  bool constrainPosition = true;        // follow the sources' positions
  bool constrainRotation = true;        // follow the sources' rotations

  template <class F> void describe(F& f) {
    f("constrainedObject", constrainedObject);
    f("sourceObjects", sourceObjects);
    f("maintainPositionOffset", maintainPositionOffset);
    f("maintainRotationOffset", maintainRotationOffset);
    f("constrainPosition", constrainPosition);
    f("constrainRotation", constrainRotation);
  }
};

class MultiParentConstraint : public RigConstraint {
 public:
  OPENRIDE_COMPONENT(MultiParentConstraint)

  MultiParentData data;

  template <class F> void describe(F& f) {
    f("weight", weight);
    f("data", data);
  }

  void solve(float rigWeight) override;
  void drivenTransforms(std::vector<Transform*>& out) const override;

 private:
  struct Offset {
    Vec3 position;  // object from source, in the source's frame
    Quat rotation;  // object relative to source
  };
  void takeOffsets(const Transform& object);

  std::vector<Offset> offsets_;  // one per source, taken on the first solve
  bool offsetsTaken_ = false;
};

}  // namespace openride::anim

#pragma once
// A set of constraints solved together after animation: every RigConstraint
// on this object and below it (a child with a rig of its own keeps its own),
// in hierarchy order, each at its weight times the rig's.
//
// Bones that no clip animates would otherwise keep the solved pose and be
// solved again from it next frame, so a weight of 0.5 would creep all the
// way. The rig remembers each driven bone's pose before solving and, when
// nothing else has moved the bone since, puts that pose back first.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::anim {

class RigConstraint;

class Rig : public Component {
 public:
  OPENRIDE_COMPONENT(Rig)

  float weight = 1;  // scales every constraint's weight, 0 to 1

  template <class F> void describe(F& f) { f("weight", weight); }

  /// The constraints this rig solves, in order; inactive ones only when asked.
  std::vector<RigConstraint*> constraints(bool includeInactive = false) const;
  /// One solve: restore the driven bones' input pose, then every running constraint in order.
  void solve();

  void onDisable() override;

 private:
  struct DrivenPose {
    Ref<Transform> transform;
    Vec3 inputPosition;  // local pose before the constraints ran
    Quat inputRotation;
    Vec3 writtenPosition;  // local pose the constraints left
    Quat writtenRotation;
    bool seen = false;
  };
  void takeInput(DrivenPose& pose, Transform& t, bool known);
  void restoreInputs();

  std::unordered_map<std::uint64_t, DrivenPose> driven_;
};

}  // namespace openride::anim

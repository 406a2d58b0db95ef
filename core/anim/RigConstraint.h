#pragma once
// Base of the constraints a Rig solves after animation. Each sits on its own
// object below the rig's object and pulls some bones towards its targets;
// `weight` says how far (0 leaves the animated pose, 1 applies it fully).
#include <vector>

#include "core/scene/Component.h"

namespace openride::anim {

class RigConstraint : public Component {
 public:
  float weight = 1;  // how strongly the constraint applies, 0 to 1; game code sets it every frame

  /// Applies the constraint at weight × `rigWeight`; a weight of 0 changes nothing.
  virtual void solve(float rigWeight) = 0;
  /// The transforms solve() writes, so the rig can give them back their un-solved pose each frame.
  virtual void drivenTransforms(std::vector<Transform*>& out) const = 0;

 protected:
  /// weight, clamped to [0, 1], times the rig's weight.
  float effectiveWeight(float rigWeight) const;
};

}  // namespace openride::anim

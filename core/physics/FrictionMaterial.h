#pragma once
// Surface values of colliders. One material is shared by every collider that
// references it, and the physics reads it at every contact, so changing a
// value at run time (tyre grip) takes effect at the next step.
#include "core/physics/PhysicsTypes.h"
#include "core/scene/Component.h"

namespace openride::physics {

class FrictionMaterial : public Component {
 public:
  OPENRIDE_COMPONENT(FrictionMaterial)

  /// Friction coefficient while the surfaces do not slide against each other (0 = ice).
  float staticFriction = 0.6f;
  /// Friction coefficient while they slide (0 = ice).
  float dynamicFriction = 0.6f;
  /// Share of the normal speed kept after an impact (0 = no bounce, 1 = full bounce).
  float bounciness = 0;
  /// Rule that combines the two materials' friction values.
  CombineMode frictionCombine = CombineMode::Average;
  /// Rule that combines the two materials' bounciness.
  CombineMode bounceCombine = CombineMode::Average;

  template <class F>
  void describe(F& f) {
    f("staticFriction", staticFriction);
    f("dynamicFriction", dynamicFriction);
    f("bounciness", bounciness);
    f("frictionCombine", frictionCombine);
    f("bounceCombine", bounceCombine);
  }

  /// Combines two values by the stronger rule of the pair (Average < Minimum < Multiply < Maximum).
  static float combine(float a, float b, CombineMode ruleA, CombineMode ruleB);
};

}  // namespace openride::physics

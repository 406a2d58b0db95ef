#pragma once
// Tyre grip: the wheels' friction materials and the values the physics step
// writes into them. Each pair also sets how much of a wheel's sideways speed
// survives a step near the ground: 1 / (static + dynamic), at most all of it.
#include "core/math/Vec2.h"
#include "core/physics/FrictionMaterial.h"
#include "core/scene/Handle.h"

namespace openride::bike {

struct WheelFrictionSettings {
  /// Friction material of the front wheel's collider.
  Ref<physics::FrictionMaterial> fPhysicMaterial;
  /// Friction material of the rear wheel's collider.
  Ref<physics::FrictionMaterial> rPhysicMaterial;
  /// Front: x = static friction, y = dynamic friction.
  Vec2 fFriction;
  /// Rear: x = static friction, y = dynamic friction.
  Vec2 rFriction;

  template <class F>
  void describe(F& f) {
    f("fPhysicMaterial", fPhysicMaterial);
    f("rPhysicMaterial", rPhysicMaterial);
    f("fFriction", fFriction);
    f("rFriction", rFriction);
  }
};

}  // namespace openride::bike

#pragma once
// Spins a part (a pedal crank, a chain wheel) in step with a body's speed.
#include "core/math/Vec3.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::bike {

class PedalarBike : public Component {
 public:
  OPENRIDE_COMPONENT(PedalarBike)

  /// Body whose speed drives the spin: a part of the same bike. Required.
  Ref<physics::RigidBody> rb;
  /// Spin axis in the object's own frame.
  Vec3 rotationAxis{0, 1, 0};
  /// Degrees of spin per metre travelled.
  float rotationSpeedMultiplier = 1;

  void onStart() override;
  void onUpdate() override;

  template <class F>
  void describe(F& f) {
    f("rb", rb);
    f("rotationAxis", rotationAxis);
    f("rotationSpeedMultiplier", rotationSpeedMultiplier);
  }
};

}  // namespace openride::bike

#pragma once
// Base of the colliders. A collider on an object with a RigidBody, or below one
// (a child object without a body of its own), is part of that body's shape;
// any other collider is static world geometry, moved (teleported) when its
// object moves. Disabling the component takes it out of the world. Field
// edits (size, centre, trigger flag) are picked up at the next step.
#include "core/physics/ColliderShape.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/PhysicsLink.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride {

namespace physics {
class RigidBody;
}

class Collider : public Component {
 public:
  ~Collider() override;

  /// Passes through other colliders and reports onTriggerBegin/End instead of contacts.
  bool isTrigger = false;
  /// Friction and bounce; when empty: friction 0.6, no bounce, averaged.
  Ref<physics::FrictionMaterial> material;
  /// A tyre: friction acts only along the way the collider rolls about its
  /// object's x axis, and none across it, where whoever owns the wheel works
  /// out the side grip itself.
  bool rollingGripOnly = false;

  /// The shape in the object's own frame.
  virtual physics::ColliderShape shape() const = 0;
  /// The body this collider moves with (on its object or the nearest ancestor), or null.
  physics::RigidBody* attachedRigidBody() const;
  /// Force (N) with which the collider's contacts pressed it against what it
  /// touched in the last physics step, along their normals; 0 when it touched nothing.
  float pressingForce() const;

  void onEnable() override;
  void onDisable() override;

  physics::PhysicsLink& physicsLink() { return link_; }

 protected:
  template <class F>
  void describeCommon(F& f) {
    f("isTrigger", isTrigger);
    f("material", material);
    f("rollingGripOnly", rollingGripOnly);
  }
  physics::ColliderShape commonShape(physics::ShapeKind kind) const;

 private:
  physics::PhysicsLink link_;
};

namespace physics {
using openride::Collider;
}

}  // namespace openride

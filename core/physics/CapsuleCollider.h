#pragma once
#include "core/physics/Collider.h"

namespace openride::physics {

/// A capsule: a cylinder with half-sphere caps, along one of the object's axes.
class CapsuleCollider : public Collider {
 public:
  OPENRIDE_COMPONENT(CapsuleCollider)

  /// Centre of the capsule in the object's frame (metres).
  Vec3 center{};
  /// Radius of the cylinder and the caps (metres).
  float radius = 0.5f;
  /// Total length including both caps (metres); never less than twice the radius.
  float height = 2;
  /// Axis of the capsule: 0 = x, 1 = y, 2 = z.
  int direction = 1;

  template <class F>
  void describe(F& f) {
    describeCommon(f);
    f("center", center);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
  }

  ColliderShape shape() const override {
    ColliderShape s = commonShape(ShapeKind::Capsule);
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
  }
};

}  // namespace openride::physics

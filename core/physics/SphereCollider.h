#pragma once
#include "core/physics/Collider.h"

namespace openride::physics {

/// A sphere; under a non-uniform scale it takes the largest axis.
class SphereCollider : public Collider {
 public:
  OPENRIDE_COMPONENT(SphereCollider)

  /// Centre of the sphere in the object's frame (metres).
  Vec3 center{};
  /// Radius (metres).
  float radius = 0.5f;

  template <class F>
  void describe(F& f) {
    describeCommon(f);
    f("center", center);
    f("radius", radius);
  }

  ColliderShape shape() const override {
    ColliderShape s = commonShape(ShapeKind::Sphere);
    s.center = center;
    s.radius = radius;
    return s;
  }
};

}  // namespace openride::physics

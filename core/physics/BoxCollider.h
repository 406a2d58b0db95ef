#pragma once
#include "core/physics/Collider.h"

namespace openride::physics {

/// A box, axis-aligned in its object's frame.
class BoxCollider : public Collider {
 public:
  OPENRIDE_COMPONENT(BoxCollider)

  /// Centre of the box in the object's frame (metres).
  Vec3 center{};
  /// Edge lengths along the object's x, y and z (metres).
  Vec3 size{1, 1, 1};

  template <class F>
  void describe(F& f) {
    describeCommon(f);
    f("center", center);
    f("size", size);
  }

  ColliderShape shape() const override {
    ColliderShape s = commonShape(ShapeKind::Box);
    s.center = center;
    s.size = size;
    return s;
  }
};

}  // namespace openride::physics

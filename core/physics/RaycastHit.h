#pragma once
#include "core/math/Vec3.h"
#include "core/scene/Handle.h"

namespace openride {
class Collider;
}

namespace openride::physics {

class RigidBody;

/// What a ray hit. Kept across frames safely: a destroyed collider reads as absent.
struct RaycastHit {
  /// World point of the hit.
  Vec3 point{};
  /// Surface normal at the hit, unit length, facing the ray.
  Vec3 normal{};
  /// Metres from the ray's origin.
  float distance = 0;
  Ref<Collider> collider;
  /// The body of the hit collider, if it moves with one.
  Ref<RigidBody> rigidBody;
};

}  // namespace openride::physics

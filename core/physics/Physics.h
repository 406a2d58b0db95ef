#pragma once
// Scene-wide physics queries and rules, on the running engine's physics world.
// With no world installed, rays hit nothing and the rules are no-ops.
#include "core/math/MathUtil.h"
#include "core/math/Vec3.h"
#include "core/physics/PhysicsTypes.h"
#include "core/physics/RaycastHit.h"

namespace openride {
class Collider;
}

namespace openride::physics {

class PhysicsWorld;

class Physics {
 public:
  /// Objects on this layer are skipped by rays with the default mask.
  static constexpr int kIgnoreRaycastLayer = 2;
  /// Every layer but kIgnoreRaycastLayer.
  static constexpr unsigned kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
  static constexpr unsigned kAllLayers = ~0u;

  /// Closest hit within maxDistance metres (infinity allowed) on the layers of layerMask.
  static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      unsigned layerMask = kDefaultRaycastLayers, TriggerQuery triggers = TriggerQuery::Ignore);
  static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                      RaycastHit& hit, TriggerQuery triggers = TriggerQuery::Ignore);
  /// True when anything is hit; the hit itself is not needed.
  static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = math::kInfinity,
                      unsigned layerMask = kDefaultRaycastLayers);

  /// Stops (ignore = true) or restores contacts between the two colliders.
  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool isIgnoringCollision(const Collider& a, const Collider& b);

  /// World gravity (m/s²), (0, -9.81, 0) by default.
  static Vec3 gravity();
  static void setGravity(const Vec3& g);

  /// The running engine's world, or null.
  static PhysicsWorld* world();
};

}  // namespace openride::physics

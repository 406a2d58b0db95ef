#pragma once
// The backend's state for one registered collider.
#include <cstdint>
#include <memory>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include "core/physics/Collider.h"
#include "platform/bullet/ShapeFactory.h"

namespace openride::bullet {

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  Ref<Collider> handle;
  /// Serial number; orders the two sides of a pair.
  std::uint32_t id = 0;
  /// The body it is part of, or null for static geometry.
  BodyRecord* body = nullptr;
  /// Index among the body's compound children.
  int childIndex = -1;
  /// What the shape was built from.
  physics::ColliderShape built;
  Vec3 builtScale{1, 1, 1};
  BuiltShape shape;
  /// Static geometry has its own collision object.
  std::unique_ptr<btCollisionObject> staticObject;
  /// Hash of the transform versions that place it: its chain to the world (static)
  /// or to its body's object (part of a body).
  std::uint64_t placement = 0;
  /// Layer bit of its object, for ray masks.
  int layer = 0;
  bool isTrigger = false;
  /// Some ignoreCollision pair names it.
  bool hasIgnores = false;
  /// Normal force of its contacts in the last step (N), and the step that was.
  float pressing = 0;
  std::uint64_t pressingStep = 0;
  std::size_t index = 0;  // slot in the world's list
};

}  // namespace openride::bullet

namespace openride::bullet {
/// The collider a collision object's contact or ray hit belongs to (childIndex: compound child).
ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex);
}  // namespace openride::bullet

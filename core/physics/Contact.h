#pragma once
// A touch between two colliders, as one of the two objects sees it. Passed to
// onContactBegin/Stay/End of the components of both objects (and of the
// object of the body a child collider belongs to). Valid during the call only.
#include <span>

#include "core/math/Vec3.h"

namespace openride {

class Collider;
class SceneObject;
namespace physics {
class RigidBody;
}

struct ContactPoint {
  /// World point between the two surfaces.
  Vec3 point{};
  /// Unit normal pointing from the other collider towards this one.
  Vec3 normal{};
  /// Distance between the surfaces at the point (metres, negative when they overlap).
  float separation = 0;
};

struct Contact {
  /// This object's collider in the touch.
  Collider* thisCollider = nullptr;
  /// The collider touched.
  Collider* collider = nullptr;
  /// The body the touched collider moves with, or null for static geometry.
  physics::RigidBody* rigidBody = nullptr;
  /// This side's body, or null.
  physics::RigidBody* thisRigidBody = nullptr;
  /// The object of the touched collider.
  SceneObject* otherObject = nullptr;
  /// Velocity of the other side minus this side's, just before the touch was resolved (m/s);
  /// its length is the impact speed.
  Vec3 relativeVelocity{};
  /// Contact points (empty in onContactEnd).
  std::span<const ContactPoint> points;
};

namespace physics {
using openride::Contact;
using openride::ContactPoint;
}

}  // namespace openride

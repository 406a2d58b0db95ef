#pragma once
// The backend's state for one registered RigidBody.
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include "core/physics/RigidBody.h"
#include "platform/bullet/LeanHoldConstraint.h"

namespace openride::bullet {

struct ColliderRecord;
struct JointRecord;

struct BodyRecord {
  physics::RigidBody* body = nullptr;
  std::uint32_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies move through it
  std::unique_ptr<btRigidBody> rb;
  /// Compound children, by child index.
  std::vector<ColliderRecord*> children;
  /// Joints that name this body on either side.
  std::vector<JointRecord*> joints;
  /// The held lean (RigidBody::holdLean), made when first held; in the world while held.
  std::unique_ptr<LeanHoldConstraint> leanHold;
  bool leanHoldInWorld = false;

  /// Centre-of-mass frame in the object's frame: origin at the centre of mass,
  /// axes along the principal axes of inertia. Bullet's body frame is this frame.
  btTransform comFrame = btTransform::getIdentity();
  /// Centre of the colliders' volume and their inertia tensor about it (object frame).
  btVector3 geometricCenter{0, 0, 0};
  btMatrix3x3 geometricInertia{0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool hasVolume = false;
  btVector3 principalInertia{1, 1, 1};

  /// Child poses relative to the body's object, before the centre-of-mass shift.
  std::vector<btTransform> childPoses;

  /// Scale of the object when the shape was built.
  Vec3 scale{1, 1, 1};
  std::uint64_t appliedSettings = 0;
  bool appliedKinematic = false;
  /// Hash of the transform versions up the object's chain when last in step with the body.
  std::uint64_t placement = 0;
  /// Centre of mass before the step, for sweeping fast continuous bodies.
  btVector3 lastCenter{0, 0, 0};
  int depth = 0;
  bool inWorld = false;
  bool shapeDirty = true;
  std::size_t index = 0;
};

}  // namespace openride::bullet

#pragma once
// The physics backend as the components see it. A platform library implements
// it, installs it with engine.setService<PhysicsWorld>(...) and steps it from
// a Stage::PhysicsStep hook. Components register themselves when enabled
// (bodies, colliders and joints may arrive in any order) and leave when
// disabled or destroyed.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/PhysicsTypes.h"
#include "core/physics/RaycastHit.h"

namespace openride {
class Collider;
}

namespace openride::physics {

class RigidBody;
class ConfigurableJoint;

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;

  // Membership.
  virtual void addBody(RigidBody& body) = 0;
  virtual void removeBody(RigidBody& body) = 0;
  virtual void addCollider(Collider& collider) = 0;
  virtual void removeCollider(Collider& collider) = 0;
  virtual void addJoint(ConfigurableJoint& joint) = 0;
  virtual void removeJoint(ConfigurableJoint& joint) = 0;

  // Body state (the body is registered).
  virtual Vec3 velocity(const RigidBody& body) const = 0;
  virtual void setVelocity(RigidBody& body, const Vec3& v) = 0;
  virtual Vec3 angularVelocity(const RigidBody& body) const = 0;
  virtual void setAngularVelocity(RigidBody& body, const Vec3& w) = 0;
  virtual Vec3 pointVelocity(const RigidBody& body, const Vec3& worldPoint) const = 0;
  virtual void addForce(RigidBody& body, const Vec3& force, ForceKind mode) = 0;
  virtual void addTorque(RigidBody& body, const Vec3& torque, ForceKind mode) = 0;
  virtual void addForceAt(RigidBody& body, const Vec3& force, const Vec3& worldPoint, ForceKind mode) = 0;
  /// Centre of mass in the object's frame, computed or set.
  virtual Vec3 centerOfMass(const RigidBody& body) const = 0;
  virtual Vec3 inertiaTensor(const RigidBody& body) const = 0;
  virtual Vec3 position(const RigidBody& body) const = 0;
  virtual Quat rotation(const RigidBody& body) const = 0;
  virtual void movePose(RigidBody& body, const Vec3& position, const Quat& rotation) = 0;
  virtual bool isSleeping(const RigidBody& body) const = 0;
  virtual void setSleeping(RigidBody& body, bool sleeping) = 0;
  /// The body's settings changed; apply them before anything else reads the body.
  virtual void bodySettingsChanged(RigidBody& body) = 0;
  /// The body's held lean was taken, moved or let go (RigidBody::holdLean).
  virtual void leanHoldChanged(RigidBody& body) = 0;

  /// Force (N) along the contact normals that pressed the collider against others in the last step.
  virtual float pressingForce(const Collider& collider) const = 0;

  // Joint state (the joint is registered).
  /// Applies the joint's edited fields now.
  virtual void applyJointSettings(ConfigurableJoint& joint) = 0;
  virtual Vec3 jointPosition(const ConfigurableJoint& joint) const = 0;
  virtual Vec3 jointAngles(const ConfigurableJoint& joint) const = 0;

  // Queries and pair rules.
  /// Closest hit along the ray within maxDistance (metres; infinity allowed) on the layers
  /// of layerMask; a ray starting inside a collider does not hit that collider.
  virtual bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                       TriggerQuery triggers, RaycastHit& hit) = 0;
  /// Stops (or restores) contacts between two colliders; remembered while both live.
  virtual void ignoreCollision(Collider& a, Collider& b, bool ignore) = 0;
  virtual bool isIgnoringCollision(const Collider& a, const Collider& b) const = 0;
  /// m/s².
  virtual Vec3 gravity() const = 0;
  virtual void setGravity(const Vec3& g) = 0;

  /// Advances the world by dt seconds: pose sync in, simulation, pose write-back, events.
  virtual void step(float dt) = 0;
};

}  // namespace openride::physics

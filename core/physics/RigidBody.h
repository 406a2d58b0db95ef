#pragma once
// A simulated body. Its pose is its object's Transform: setting the object's
// position or rotation (or a parent's) teleports the body before the next step,
// velocity kept, and after each step the body writes its pose back. Its shape
// is every enabled collider on its object and on descendants that have no body
// of their own. Setters take effect at once; forces act in the next step.
#include <cstdint>

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/PhysicsLink.h"
#include "core/physics/PhysicsTypes.h"
#include "core/scene/Component.h"

namespace openride::physics {

class RigidBody : public Component {
 public:
  OPENRIDE_COMPONENT(RigidBody)
  ~RigidBody() override;

  template <class F>
  void describe(F& f) {
    f("mass", mass_);
    f("drag", drag_);
    f("angularDamping", angularDamping_);
    f("affectedByGravity", affectedByGravity_);
    f("kinematic", kinematic_);
    f("constraints", constraints_);
    f("automaticCenterOfMass", automaticCenterOfMass_);
    f("centerOfMass", centerOfMass_);
    f("collisionDetection", collisionDetection_);
    f("maxAngularVelocity", maxAngularVelocity_);
    f("solverIterations", solverIterations_);
    f("sleepThreshold", sleepThreshold_);
  }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  // Settings.
  /// kg; must be positive.
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear drag (1/s): each step the velocity is divided by (1 + drag × step).
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  /// Angular drag (1/s), applied like drag to the angular velocity.
  float angularDamping() const { return angularDamping_; }
  void setAngularDamping(float perSecond);
  bool affectedByGravity() const { return affectedByGravity_; }
  void setAffectedByGravity(bool on);
  /// Moved only by its Transform (and movePosition/moveRotation); pushes others, is not pushed.
  bool kinematic() const { return kinematic_; }
  void setKinematic(bool on);
  RigidBodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidBodyConstraints c);
  /// Centre of mass in the object's frame (metres). Computed from the colliders
  /// (by volume) until set; a scene that gives a non-zero value sets it too.
  Vec3 centerOfMass() const;
  void setCenterOfMass(const Vec3& local);
  /// Back to the centre computed from the colliders.
  void resetCenterOfMass();
  bool automaticCenterOfMass() const { return automaticCenterOfMass_; }
  /// The explicit centre (meaningful when not automatic).
  const Vec3& explicitCenterOfMass() const { return centerOfMass_; }
  Vec3 worldCenterOfMass() const;
  /// Principal moments of inertia about the centre of mass (kg·m²).
  Vec3 inertiaTensor() const;
  CollisionDetection collisionDetection() const { return collisionDetection_; }
  void setCollisionDetection(CollisionDetection m);
  /// rad/s; the angular velocity is clamped to it after every step. Positive infinity: no limit.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);
  /// Solver passes for the joints on this body (more: stiffer chains such as ragdolls).
  int solverIterations() const { return solverIterations_; }
  void setSolverIterations(int n);
  /// Speed (m/s, and rad/s for turning) below which a body left alone for 2 s falls
  /// asleep until something touches or pushes it; 0 keeps it always awake.
  float sleepThreshold() const { return sleepThreshold_; }
  void setSleepThreshold(float speed);

  // State.
  /// World velocity of the centre of mass (m/s).
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// World angular velocity (rad/s).
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  /// World velocity of a world point carried by the body (m/s).
  Vec3 pointVelocity(const Vec3& worldPoint) const;
  /// Pose of the body's object as the simulation holds it.
  Vec3 position() const;
  Quat rotation() const;
  /// Kinematic bodies: the pose to reach by the next step (others teleport there).
  void movePosition(const Vec3& worldPosition);
  void moveRotation(const Quat& worldRotation);
  bool isSleeping() const;
  void wakeUp();
  void sleep();

  // Forces; world frame unless "relative" (the body's own frame).
  void addForce(const Vec3& force, ForceKind mode = ForceKind::Force);
  void addLocalForce(const Vec3& force, ForceKind mode = ForceKind::Force);
  void addTorque(const Vec3& torque, ForceKind mode = ForceKind::Force);
  void addLocalTorque(const Vec3& torque, ForceKind mode = ForceKind::Force);
  /// A force at a world point: pushes and turns the body.
  void addForceAt(const Vec3& force, const Vec3& worldPoint, ForceKind mode = ForceKind::Force);

  // Held lean.
  /// Holds the body's lean (the roll of its Euler angles, degrees) at `degrees` inside
  /// every step from now on, solved with its contacts and joints; pitch and yaw stay
  /// free. Straight up or down there is no heading to lean about, and nothing is held.
  void holdLean(float degrees);
  /// Lets the body roll freely again.
  void releaseLean();
  bool leanHeld() const { return leanHeld_; }
  /// Degrees; meaningful while held.
  float heldLean() const { return heldLean_; }

  /// Counts edits of the settings, so the backend applies only what changed.
  std::uint64_t settingsVersion() const { return settingsVersion_; }
  PhysicsLink& physicsLink() { return link_; }

 private:
  void changed();

  float mass_ = 1;
  float drag_ = 0;
  float angularDamping_ = 0.05f;
  bool affectedByGravity_ = true;
  bool kinematic_ = false;
  RigidBodyConstraints constraints_ = RigidBodyConstraints::None;
  bool automaticCenterOfMass_ = true;
  Vec3 centerOfMass_{};
  CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
  // 7 rad/s unless raised: loose props spin believably, not like propellers.
  float maxAngularVelocity_ = 7;
  int solverIterations_ = 6;
  float sleepThreshold_ = 0.1f;
  bool leanHeld_ = false;
  float heldLean_ = 0;

  std::uint64_t settingsVersion_ = 1;
  // Kept while no world holds the body, so reads and writes still round-trip.
  Vec3 detachedVelocity_{};
  Vec3 detachedAngularVelocity_{};
  PhysicsLink link_;
};

}  // namespace openride::physics

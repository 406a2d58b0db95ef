#pragma once
// Configurable joints on Bullet's six-axis spring constraint, beside the world
// that owns the bodies. Each step runs in phases:
//   syncSettings  rebuild the rest pose or re-apply limits of joints whose
//                 settings changed, and work out their drive plan
//   drive         before Bullet's solve: cap springs, soften limits, push
//                 towards target velocities, turn by the slerp drive
//   project       after the solve: snap locked joints that drifted too far
// Bullet's body A is the connected body (or the fixed world) and B the joint's
// own body, so Bullet's relative position and angles are those of the own
// body, as the joint's targets are; swapBodies exchanges the two.
#include <functional>
#include <memory>
#include <vector>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "core/physics/ConfigurableJoint.h"
#include "platform/bullet/BodyRecord.h"
#include "platform/bullet/JointRecord.h"

namespace openride::bullet {

class BulletJointSystem {
 public:
  explicit BulletJointSystem(btDiscreteDynamicsWorld& world) : world_(world) {}

  // Membership.
  JointRecord& add(physics::ConfigurableJoint& joint);
  void remove(JointRecord& j);
  /// Drops every constraint and forgets every joint.
  void clear();
  /// Forgets the bodies of joints that name `body` (it is leaving the world).
  void releaseBody(const BodyRecord& body);
  /// Binds each joint to its bodies' records and lists it on them; builds missing constraints.
  void connect(const std::function<BodyRecord*(physics::RigidBody&)>& recordOf);
  const std::vector<std::unique_ptr<JointRecord>>& joints() const { return joints_; }

  /// The step length soft limits are tuned for; set before anything is configured in a step.
  void setStepLength(float seconds) { stepLength_ = seconds; }

  // Step phases, in order.
  void syncSettings();
  void drive(float dt);
  void project();

  // Settings applied out of step.
  /// Applies edited fields now (the structure is already up to date).
  void applySettings(JointRecord& j);
  /// Limits and drives again, after a body's mass or solver settings changed.
  void applyLimits(JointRecord& j);
  /// Constraint frames again, after a body's centre of mass moved.
  void refreshFrames(JointRecord& j);

  // Read-back, in the joint's terms.
  Vec3 position(const JointRecord& j) const;
  Vec3 angles(const JointRecord& j) const;

 private:
  /// The rest pose from the bodies' poses now; limits and drives again unless
  /// `now` (the joint's fields as they stand) changes nothing but the rest pose.
  void configure(JointRecord& j, const JointSnapshot& now);
  void dropConstraint(JointRecord& j);

  // Drive kinds, each over the axes it moves (BulletJointDrives.cpp).
  static void capSpringForces(JointRecord& j);
  static void softenLimits(JointRecord& j);
  static void driveLinearVelocity(JointRecord& j);
  static void driveAngularVelocity(JointRecord& j);
  static void driveSlerp(JointRecord& j, float dt);

  btDiscreteDynamicsWorld& world_;
  std::vector<std::unique_ptr<JointRecord>> joints_;
  /// The step length the soft limits are tuned for (seconds).
  float stepLength_ = 0.02f;
};

}  // namespace openride::bullet

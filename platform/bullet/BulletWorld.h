#pragma once
// PhysicsWorld on Bullet. Each step: bring bodies, colliders and joints in
// line with the scene (membership, settings, shapes, poses moved by game
// code), simulate one step, clamp and project, write poses back, deliver
// contact events.
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include "core/physics/PhysicsWorld.h"
#include "platform/bullet/BodyRecord.h"
#include "platform/bullet/ColliderRecord.h"
#include "platform/bullet/ContactTracker.h"
#include "platform/bullet/FilteringDynamicsWorld.h"
#include "platform/bullet/BulletJointSystem.h"
#include "platform/bullet/JointRecord.h"

namespace openride::bullet {

class BulletWorld final : public physics::PhysicsWorld, public ContactFilter {
 public:
  BulletWorld();
  ~BulletWorld() override;

  void addBody(physics::RigidBody& body) override;
  void removeBody(physics::RigidBody& body) override;
  void addCollider(Collider& collider) override;
  void removeCollider(Collider& collider) override;
  void addJoint(physics::ConfigurableJoint& joint) override;
  void removeJoint(physics::ConfigurableJoint& joint) override;

  Vec3 velocity(const physics::RigidBody& body) const override;
  void setVelocity(physics::RigidBody& body, const Vec3& v) override;
  Vec3 angularVelocity(const physics::RigidBody& body) const override;
  void setAngularVelocity(physics::RigidBody& body, const Vec3& w) override;
  Vec3 pointVelocity(const physics::RigidBody& body, const Vec3& worldPoint) const override;
  void addForce(physics::RigidBody& body, const Vec3& force, physics::ForceKind mode) override;
  void addTorque(physics::RigidBody& body, const Vec3& torque, physics::ForceKind mode) override;
  void addForceAt(physics::RigidBody& body, const Vec3& force, const Vec3& worldPoint,
                          physics::ForceKind mode) override;
  Vec3 centerOfMass(const physics::RigidBody& body) const override;
  Vec3 inertiaTensor(const physics::RigidBody& body) const override;
  Vec3 position(const physics::RigidBody& body) const override;
  Quat rotation(const physics::RigidBody& body) const override;
  void movePose(physics::RigidBody& body, const Vec3& position, const Quat& rotation) override;
  bool isSleeping(const physics::RigidBody& body) const override;
  void setSleeping(physics::RigidBody& body, bool sleeping) override;
  void bodySettingsChanged(physics::RigidBody& body) override;
  void leanHoldChanged(physics::RigidBody& body) override;
  float pressingForce(const Collider& collider) const override;

  void applyJointSettings(physics::ConfigurableJoint& joint) override;
  Vec3 jointPosition(const physics::ConfigurableJoint& joint) const override;
  Vec3 jointAngles(const physics::ConfigurableJoint& joint) const override;

  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
               physics::TriggerQuery triggers, physics::RaycastHit& hit) override;
  void ignoreCollision(Collider& a, Collider& b, bool ignore) override;
  bool isIgnoringCollision(const Collider& a, const Collider& b) const override;
  Vec3 gravity() const override;
  void setGravity(const Vec3& g) override;

  void step(float dt) override;

  /// Unregisters every component (the world is being uninstalled).
  void detachAll();
  btDiscreteDynamicsWorld& dynamicsWorld() { return *world_; }
  std::size_t bodyCount() const { return bodies_.size(); }
  // What the world holds, for a copy of it on Bullet alone (RawBulletCopy).
  const std::vector<std::unique_ptr<BodyRecord>>& bodies() const { return bodies_; }
  const std::vector<std::unique_ptr<ColliderRecord>>& colliders() const { return colliders_; }
  const BulletJointSystem& joints() const { return *joints_; }

 private:
  // ContactFilter: runs inside Bullet's step, between finding and solving contacts.
  void filterContacts(btDispatcher& dispatcher) override;
  /// A tyre's contact grips along its rolling direction only; any other is left to Bullet.
  static void aimFriction(btManifoldPoint& pt, const ColliderRecord& c0, const ColliderRecord& c1);
  /// After the solve: each collider's contacts' normal force, for pressingForce.
  void gatherPressing(float dt);

  // Membership and structure (BulletWorld.cpp).
  void refreshStructure();
  void assignColliders();
  void rebuildBody(BodyRecord& b);
  void placeStatic(ColliderRecord& c, bool rebuildShape);
  void removeStaticObject(ColliderRecord& c);
  void removeFromWorld(BodyRecord& b);
  void addToWorld(BodyRecord& b);
  /// Puts the body's held lean in the world, moves its target, or takes it out.
  void syncLeanHold(BodyRecord& b);
  void connectJoints();

  // Bodies (BulletBodies.cpp).
  void computeMassProperties(BodyRecord& b);
  void applySettings(BodyRecord& b);
  void applyCenterOfMass(BodyRecord& b);
  void teleport(BodyRecord& b);
  void syncBodiesIn(float dt);
  void syncBodiesOut();
  void applyDrag(BodyRecord& b, float dt);
  btTransform objectPose(const BodyRecord& b) const;
  const BodyRecord* record(const physics::RigidBody& body) const;
  BodyRecord* record(physics::RigidBody& body);
  btMatrix3x3 worldInertia(const BodyRecord& b) const;

  /// Continuous bodies that moved far in the step are stopped where a sweep first touches.
  void sweepFastBodies();

  const JointRecord* record(const physics::ConfigurableJoint& joint) const;

  // Pairs of collision objects every collider pair across which is ignored:
  // Bullet is told to skip them before their narrowphase (BulletPairRules.cpp).
  void refreshIgnoredObjects();
  /// Undoes every skip naming `object`, which is about to go.
  void forgetIgnoredObject(const btCollisionObject* object);
  bool everyPairIgnored(const ColliderRecord& a, const ColliderRecord& b) const;

  static std::uint64_t placementOf(const Transform& from, const Transform* stopAt);
  static std::pair<std::uint64_t, std::uint64_t> pairKey(const Collider& a, const Collider& b);
  bool ignoring(const ColliderRecord& a, const ColliderRecord& b) const;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<FilteringDynamicsWorld> world_;

  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  /// After world_: its constraints go before the world does.
  std::unique_ptr<BulletJointSystem> joints_;
  std::vector<BodyRecord*> byDepth_;  // parents before children, for the write-back
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignoredPairs_;
  std::unordered_map<std::uint64_t, int> ignoreCounts_;  // collider instance id -> pairs naming it
  /// The object pairs Bullet has been told to skip, each once.
  std::vector<std::pair<btCollisionObject*, btCollisionObject*>> ignoredObjects_;
  bool ignoredObjectsDirty_ = false;
  ContactTracker contacts_;
  /// The ray casts' tree walk stack, kept from cast to cast.
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
  std::uint32_t nextId_ = 1;
  std::uint64_t steps_ = 0;
  bool structureDirty_ = true;
};

}  // namespace openride::bullet

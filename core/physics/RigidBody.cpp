/*
 * Keeps a body's settings in the component and passes its state and forces on to the physics world
 * while link_.world is set. Setting changes go through changed(), which counts the edit and
 * notifies the world; the held lean has its own notification. Without a world, velocities live in
 * the detached fields and the pose in the Transform, while forces and sleep requests are dropped.
 * onEnable and onDisable carry velocities across between the two states.
 */
#include "core/physics/RigidBody.h"

#include "core/physics/PhysicsWorld.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"

namespace openride::physics {

RigidBody::~RigidBody() {
  // The world refers to this object, so it must let go before the fields are destroyed.
  if (link_.world) link_.world->removeBody(*this);
}

void RigidBody::onCreate() {
  // A scene that gives a centre of mass means it; an explicit zero needs
  // "automaticCenterOfMass": false.
  if (centerOfMass_ != Vec3{}) automaticCenterOfMass_ = false;
}

void RigidBody::onEnable() {
  // A body that already has a world must not be added a second time.
  if (link_.world || !Engine::hasCurrent()) return;
  if (auto* world = Engine::current().service<PhysicsWorld>()) {
    world->addBody(*this);
    // The world calls below need a registered body, so they follow addBody. They replay a lean or
    // velocity that was set while no world held the body.
    if (leanHeld_) world->leanHoldChanged(*this);
    if (detachedVelocity_ != Vec3{}) world->setVelocity(*this, detachedVelocity_);
    if (detachedAngularVelocity_ != Vec3{}) world->setAngularVelocity(*this, detachedAngularVelocity_);
  }
}

void RigidBody::onDisable() {
  if (!link_.world) return;
  // Both velocities have to be read before removeBody, because the world answers only for
  // registered bodies.
  detachedVelocity_ = link_.world->velocity(*this);
  detachedAngularVelocity_ = link_.world->angularVelocity(*this);
  link_.world->removeBody(*this);
}

void RigidBody::changed() {
  // The count goes up before the world is told, so a backend comparing versions inside the
  // callback already sees the new one.
  ++settingsVersion_;
  if (link_.world) link_.world->bodySettingsChanged(*this);
}

void RigidBody::setMass(float kg) {
  // Written as !(kg > 0) so that NaN is refused along with zero and negative masses; the old mass
  // then stays.
  if (kg == mass_ || !(kg > 0)) return;
  mass_ = kg;
  changed();
}
void RigidBody::setDrag(float perSecond) {
  if (perSecond == drag_) return;
  // Negative drag is stored as 0, since it would speed the body up.
  drag_ = perSecond < 0 ? 0 : perSecond;
  changed();
}
void RigidBody::setAngularDamping(float perSecond) {
  if (perSecond == angularDamping_) return;
  angularDamping_ = perSecond < 0 ? 0 : perSecond;
  changed();
}
void RigidBody::setAffectedByGravity(bool on) {
  if (on == affectedByGravity_) return;
  affectedByGravity_ = on;
  changed();
}
void RigidBody::setKinematic(bool on) {
  if (on == kinematic_) return;
  kinematic_ = on;
  changed();
}
void RigidBody::setConstraints(RigidBodyConstraints c) {
  if (c == constraints_) return;
  constraints_ = c;
  changed();
}
Vec3 RigidBody::centerOfMass() const {
  if (link_.world) return link_.world->centerOfMass(*this);
  // Without a world no centre is computed from the colliders, so an automatic one reads as the
  // object's origin.
  return automaticCenterOfMass_ ? Vec3{} : centerOfMass_;
}
void RigidBody::setCenterOfMass(const Vec3& local) {
  // The automatic flag is part of the test so that setting (0, 0, 0) on a new body still counts:
  // the stored value is equal, but the centre turns from computed to explicit.
  if (!automaticCenterOfMass_ && local == centerOfMass_) return;
  automaticCenterOfMass_ = false;
  centerOfMass_ = local;
  changed();
}
void RigidBody::resetCenterOfMass() {
  if (automaticCenterOfMass_) return;
  // centerOfMass_ keeps its last explicit value, which is unused while the flag is on.
  automaticCenterOfMass_ = true;
  changed();
}
// The local centre is turned into world axes before it is added. At position (0, 2, 0), unrotated,
// a centre of (0, -0.5, 0) gives (0, 1.5, 0).
Vec3 RigidBody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }
Vec3 RigidBody::inertiaTensor() const { return link_.world ? link_.world->inertiaTensor(*this) : Vec3{}; }
void RigidBody::setCollisionDetection(CollisionDetection m) {
  if (m == collisionDetection_) return;
  collisionDetection_ = m;
  changed();
}
void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
  if (radiansPerSecond == maxAngularVelocity_) return;
  maxAngularVelocity_ = radiansPerSecond < 0 ? 0 : radiansPerSecond;
  changed();
}
void RigidBody::setSolverIterations(int n) {
  if (n == solverIterations_) return;
  // At least one pass is kept: 0 is stored as 1.
  solverIterations_ = n < 1 ? 1 : n;
  changed();
}

void RigidBody::setSleepThreshold(float speed) {
  if (speed == sleepThreshold_) return;
  sleepThreshold_ = speed < 0 ? 0 : speed;
  changed();
}

Vec3 RigidBody::velocity() const { return link_.world ? link_.world->velocity(*this) : detachedVelocity_; }
void RigidBody::setVelocity(const Vec3& v) {
  if (link_.world) link_.world->setVelocity(*this, v);
  else detachedVelocity_ = v;
}
Vec3 RigidBody::angularVelocity() const {
  return link_.world ? link_.world->angularVelocity(*this) : detachedAngularVelocity_;
}
void RigidBody::setAngularVelocity(const Vec3& w) {
  if (link_.world) link_.world->setAngularVelocity(*this, w);
  else detachedAngularVelocity_ = w;
}
Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
  if (link_.world) return link_.world->pointVelocity(*this, worldPoint);
  // Rigid motion: linear velocity plus spin crossed with the arm from the centre of mass. A spin
  // of (0, 2, 0) and an arm of (1, 0, 0) add (0, 0, -2).
  return detachedVelocity_ + Vec3::cross(detachedAngularVelocity_, worldPoint - worldCenterOfMass());
}
Vec3 RigidBody::position() const { return link_.world ? link_.world->position(*this) : transform().position(); }
Quat RigidBody::rotation() const { return link_.world ? link_.world->rotation(*this) : transform().rotation(); }
void RigidBody::movePosition(const Vec3& worldPosition) {
  // movePose takes a whole pose, so the current rotation fills the half that is not being moved.
  if (link_.world) link_.world->movePose(*this, worldPosition, rotation());
  else transform().setPosition(worldPosition);
}
void RigidBody::moveRotation(const Quat& worldRotation) {
  if (link_.world) link_.world->movePose(*this, position(), worldRotation);
  else transform().setRotation(worldRotation);
}
bool RigidBody::isSleeping() const { return link_.world && link_.world->isSleeping(*this); }
void RigidBody::wakeUp() {
  if (link_.world) link_.world->setSleeping(*this, false);
}
void RigidBody::sleep() {
  if (link_.world) link_.world->setSleeping(*this, true);
}

void RigidBody::addForce(const Vec3& force, ForceKind mode) {
  if (link_.world) link_.world->addForce(*this, force, mode);
}
// The body's rotation at the time of the call turns the force into world axes; later turning does
// not redirect it.
void RigidBody::addLocalForce(const Vec3& force, ForceKind mode) { addForce(rotation() * force, mode); }
void RigidBody::addTorque(const Vec3& torque, ForceKind mode) {
  if (link_.world) link_.world->addTorque(*this, torque, mode);
}
void RigidBody::addLocalTorque(const Vec3& torque, ForceKind mode) { addTorque(rotation() * torque, mode); }
void RigidBody::addForceAt(const Vec3& force, const Vec3& worldPoint, ForceKind mode) {
  if (link_.world) link_.world->addForceAt(*this, force, worldPoint, mode);
}

void RigidBody::holdLean(float degrees) {
  // Callers may repeat the same angle cheaply. Testing leanHeld_ as well lets a first hold at 0
  // degrees through, although heldLean_ already starts at 0.
  if (leanHeld_ && degrees == heldLean_) return;
  leanHeld_ = true;
  heldLean_ = degrees;
  if (link_.world) link_.world->leanHoldChanged(*this);
}
void RigidBody::releaseLean() {
  if (!leanHeld_) return;
  leanHeld_ = false;
  // The flag is cleared first, so the world reads the released state during this call.
  if (link_.world) link_.world->leanHoldChanged(*this);
}

}  // namespace openride::physics

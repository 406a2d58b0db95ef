// Bodies: mass properties, settings, poses in and out, forces.
#include <algorithm>
#include <cmath>

#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletWorld.h"

namespace openride::bullet {

namespace {

btMatrix3x3 diagonal(const btVector3& d) { return btMatrix3x3(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z()); }

// The inertia of a point mass at offset d, about the origin, per kilogram.
btMatrix3x3 offsetInertia(const btVector3& d) {
  // Parallel-axis term: the squared length on the diagonal, minus the outer product of d with
  // itself. For d = (1, 0, 0) it gives the diagonal (0, 1, 1), since a point on the x axis has no
  // inertia about x.
  const float dd = d.length2();
  return btMatrix3x3(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), dd - d.y() * d.y(),
                     -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), dd - d.z() * d.z());
}

btMatrix3x3 add(const btMatrix3x3& a, const btMatrix3x3& b) {
  return btMatrix3x3(a[0][0] + b[0][0], a[0][1] + b[0][1], a[0][2] + b[0][2], a[1][0] + b[1][0], a[1][1] + b[1][1],
                     a[1][2] + b[1][2], a[2][0] + b[2][0], a[2][1] + b[2][1], a[2][2] + b[2][2]);
}

btMatrix3x3 scaled(const btMatrix3x3& a, float s) {
  return btMatrix3x3(a[0][0] * s, a[0][1] * s, a[0][2] * s, a[1][0] * s, a[1][1] * s, a[1][2] * s, a[2][0] * s,
                     a[2][1] * s, a[2][2] * s);
}

}  // namespace

// A body's link may belong to another world or to none, and the record is null then. Callers take
// null as "not simulated here" and use a fallback or do nothing. The cast is needed only because
// physicsLink() is not const; nothing is written.
const BodyRecord* BulletWorld::record(const physics::RigidBody& body) const {
  auto& link = const_cast<physics::RigidBody&>(body).physicsLink();
  return link.world == this ? static_cast<const BodyRecord*>(link.record) : nullptr;
}

BodyRecord* BulletWorld::record(physics::RigidBody& body) {
  auto& link = body.physicsLink();
  return link.world == this ? static_cast<BodyRecord*>(link.record) : nullptr;
}

btTransform BulletWorld::objectPose(const BodyRecord& b) const {
  const Transform& t = b.body->transform();
  return toBt(t.position(), t.rotation());
}

// Treats the solid colliders as one material of even density. The first pass finds their
// volume-weighted centre, the second sums their inertia about it. The result is per kilogram of
// body, and applyCenterOfMass multiplies it by the mass. children and childPoses must run in
// parallel, index by index.
void BulletWorld::computeMassProperties(BodyRecord& b) {
  float volume = 0;
  btVector3 center(0, 0, 0);
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    const ColliderRecord* c = b.children[i];
    if (c->isTrigger || c->shape.volume <= 0) continue;
    volume += c->shape.volume;
    // Volumes 3 and 1 at x = 0 and x = 4 sum to 4 here; dividing by the total volume of 4 puts the
    // centre at x = 1.
    center += b.childPoses[i].getOrigin() * c->shape.volume;
  }
  b.hasVolume = volume > 0;
  if (!b.hasVolume) {
    // No solid collider: a 0.5 m ball's inertia keeps the body turnable.
    b.geometricCenter = btVector3(0, 0, 0);
    // A solid ball has 2/5 of its squared radius per kilogram: 0.4 * 0.25 = 0.1.
    b.geometricInertia = diagonal(btVector3(0.1f, 0.1f, 0.1f));
    return;
  }
  center /= volume;
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    const ColliderRecord* c = b.children[i];
    if (c->isTrigger || c->shape.volume <= 0) continue;
    const float share = c->shape.volume / volume;  // kilograms per kilogram of body
    const btMatrix3x3& r = b.childPoses[i].getBasis();
    // Turns the collider's diagonal inertia from its own axes to the object's axes, since tensors
    // can only be summed in a common frame.
    const btMatrix3x3 own = r * diagonal(toBt(c->shape.unitInertia * share)) * r.transpose();
    inertia = add(inertia, add(own, scaled(offsetInertia(b.childPoses[i].getOrigin() - center), share)));
  }
  b.geometricCenter = center;
  b.geometricInertia = inertia;
}

// Bullet stores inertia as three diagonal values about the body's origin, so the body frame must
// sit at the centre of mass with its axes along the principal ones. This method finds that frame
// and then restates what depends on it: child poses, the world transform, the linear velocity and
// the joint frames.
void BulletWorld::applyCenterOfMass(BodyRecord& b) {
  const physics::RigidBody& body = *b.body;
  const float mass = body.mass();
  const btVector3 com = body.automaticCenterOfMass() ? b.geometricCenter : toBt(body.explicitCenterOfMass());
  // Moves the tensor from the colliders' centre to the chosen centre of mass; in the automatic
  // case the offset is zero and the term vanishes.
  btMatrix3x3 tensor = scaled(add(b.geometricInertia, offsetInertia(com - b.geometricCenter)), mass);
  btMatrix3x3 axes;
  // Afterwards tensor holds the principal values on its diagonal and axes holds the rotation from
  // the principal frame to the object's.
  tensor.diagonalize(axes, 1e-7f, 24);
  // Bullet takes a zero inertia component as infinite and would lock that axis, so each value is
  // kept above a small positive floor.
  const float floor = 1e-6f * std::max(mass, 1e-3f);
  b.principalInertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor),
                                 std::max(tensor[2][2], floor));

  // The object stays where it is: only the body frame inside it moves.
  const btTransform object = b.inWorld && !body.kinematic() ? b.rb->getWorldTransform() * b.comFrame.inverse()
                                                             : objectPose(b);
  // Read, like the object pose above, before the frame changes; the velocity correction below
  // needs the old centre.
  const btVector3 oldCom = b.rb->getCenterOfMassPosition();
  b.comFrame = btTransform(axes, com);
  const btTransform inverse = b.comFrame.inverse();
  if (b.compound->getNumChildShapes() == static_cast<int>(b.children.size())) {
    // Passing false puts off the compound's bounds until all children have moved; they are then
    // computed once.
    for (std::size_t i = 0; i < b.children.size(); ++i)
      b.compound->updateChildTransform(static_cast<int>(i), inverse * b.childPoses[i], false);
    b.compound->recalculateLocalAabb();
  } else {
    while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(0);
    for (std::size_t i = 0; i < b.children.size(); ++i)
      b.compound->addChildShape(inverse * b.childPoses[i], b.children[i]->shape.shape.get());
  }
  const btTransform world = object * b.comFrame;
  b.rb->setCenterOfMassTransform(world);
  if (body.kinematic()) {
    b.rb->setMassProps(0, btVector3(0, 0, 0));
  } else {
    // A moved centre on a turning body moves at a different speed.
    const btVector3 w = b.rb->getAngularVelocity();
    // With a spin of 2 rad/s about y and a centre moved 0.5 m along +x, the correction is 1 m/s
    // along -z. The object's motion as a whole stays the same.
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() + w.cross(world.getOrigin() - oldCom));
    b.rb->setMassProps(mass, b.principalInertia);
  }
  // The world-space inverse inertia is derived from the mass properties and the rotation, so it is
  // refreshed after both are set.
  b.rb->updateInertiaTensor();
  // Joint frames are expressed in the body frame that has just moved, so they would be off by the
  // same shift.
  for (JointRecord* j : b.joints) joints_->refreshFrames(*j);
}

// Brings the Bullet body in line with the RigidBody's settings. The order matters: the body leaves
// the world before its kinematic flag changes, the mass is set before gravity, and the body goes
// back in only once its flags are final.
void BulletWorld::applySettings(BodyRecord& b) {
  physics::RigidBody& body = *b.body;
  btRigidBody& rb = *b.rb;
  const bool kinematicChanged = body.kinematic() != b.appliedKinematic;
  // Bullet sorts static, kinematic and dynamic bodies into different broadphase groups.
  if (kinematicChanged) removeFromWorld(b);
  b.appliedKinematic = body.kinematic();
  if (body.kinematic()) {
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  applyCenterOfMass(b);
  if (body.kinematic()) {
    // setMotionState reads the pose back from the motion state at once, so the current pose must
    // be in it first or the body would jump to an old one.
    b.motion->setWorldTransform(rb.getWorldTransform());
    rb.setMotionState(b.motion.get());
    // Bullet reads a kinematic body's motion state only while the body is not asleep.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Dynamic bodies go without a motion state: syncBodiesOut reads their poses directly.
    rb.setMotionState(nullptr);
    const float sleep = body.sleepThreshold();
    rb.setSleepingThresholds(sleep, sleep);
    // A threshold of zero or less means the body never sleeps. Leaving that state takes
    // forceActivationState, because setActivationState leaves a DISABLE_DEACTIVATION body
    // unchanged.
    if (sleep <= 0) rb.forceActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  }
  rb.setFlags(body.affectedByGravity() ? (rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                : (rb.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  // Both steps are needed: the flag keeps Bullet from giving the body world gravity when it is
  // added, and this call sets the value it has now. setGravity stores acceleration times mass, so
  // it has to follow applyCenterOfMass.
  rb.setGravity(body.affectedByGravity() ? world_->getGravity() : btVector3(0, 0, 0));
  using C = physics::RigidBodyConstraints;
  const C c = body.constraints();
  // A factor of 0 cancels motion along that world axis, 1 leaves it free.
  rb.setLinearFactor(btVector3(hasFlag(c, C::FreezePositionX) ? 0 : 1, hasFlag(c, C::FreezePositionY) ? 0 : 1,
                               hasFlag(c, C::FreezePositionZ) ? 0 : 1));
  rb.setAngularFactor(btVector3(hasFlag(c, C::FreezeRotationX) ? 0 : 1, hasFlag(c, C::FreezeRotationY) ? 0 : 1,
                                hasFlag(c, C::FreezeRotationZ) ? 0 : 1));
  // Bullet sweeps only convex bodies, and ours are compounds: sweepFastBodies does it instead.
  rb.setCcdMotionThreshold(0);
  for (JointRecord* j : b.joints) {
    if (j->constraint) joints_->applyLimits(*j);
  }
  addToWorld(b);
  rb.activate(true);
  // Marks this version as applied, so syncBodiesIn does not repeat the work.
  b.appliedSettings = body.settingsVersion();
}

// Carries a pose written to the object's transform into the simulation. The shapes were built for
// one scale, so a change of scale rebuilds the body instead of moving it.
void BulletWorld::teleport(BodyRecord& b) {
  const Vec3 scale = b.body->transform().worldScale();
  if (!approxEqual(scale, b.scale, 1e-5f)) {
    b.shapeDirty = true;
    rebuildBody(b);
    return;
  }
  const btTransform pose = objectPose(b) * b.comFrame;
  if (b.body->kinematic()) {
    // Bullet picks this pose up in the next step and derives the body's velocity from the change,
    // which lets a moving kinematic body push others.
    b.motion->setWorldTransform(pose);
    return;
  }
  b.rb->setCenterOfMassTransform(pose);
  b.rb->setInterpolationWorldTransform(pose);
  // Awake, its bounds are brought up to date by the step this pass begins, before any pair is sought.
  b.rb->activate(true);
}

void BulletWorld::applyDrag(BodyRecord& b, float dt) {
  const physics::RigidBody& body = *b.body;
  if (body.kinematic() || !b.rb->isActive()) return;
  // Dividing, rather than multiplying by 1 - drag * dt, keeps the direction of motion however
  // large the drag is. Drag 2 with a step of 0.02 s divides by 1.04, so 10 m/s becomes about 9.6.
  if (body.drag() > 0) b.rb->setLinearVelocity(b.rb->getLinearVelocity() / (1 + body.drag() * dt));
  if (body.angularDamping() > 0) b.rb->setAngularVelocity(b.rb->getAngularVelocity() / (1 + body.angularDamping() * dt));
}

// Runs ahead of the simulation step and compares each body's colliders, settings and placement
// with what was last applied, doing only the work that has changed. Shapes come first, then
// settings, then the pose, because the pose is computed with the centre-of-mass frame that the
// earlier two may replace.
void BulletWorld::syncBodiesIn(float dt) {
  for (BodyRecord* b : byDepth_) {
    physics::RigidBody& body = *b->body;
    for (ColliderRecord* c : b->children) {
      if (!c) {
        b->shapeDirty = true;
        continue;
      }
      const Transform& t = c->collider->transform();
      c->layer = c->collider->object().layer();
      // The placement is taken relative to the body, so moving the whole object does not count as
      // a change of shape.
      if (!(c->collider->shape() == c->built) || placementOf(t, &body.transform()) != c->placement) {
        b->shapeDirty = true;
        // Re-parented under another body: the structure refresh after this pass moves it.
        if (c->collider->attachedRigidBody() != &body) structureDirty_ = true;
      }
    }
    if (b->shapeDirty) rebuildBody(*b);
    if (b->appliedSettings != body.settingsVersion()) applySettings(*b);
    const std::uint64_t placement = placementOf(body.transform(), nullptr);
    if (placement != b->placement) {
      int depth = 0;
      for (const Transform* t = body.transform().parent(); t; t = t->parent()) ++depth;
      if (depth != b->depth) structureDirty_ = true;  // re-parented: the write-back order changes
      teleport(*b);
      // A dynamic body gets its new value from syncBodiesOut, after the step has moved it.
      if (body.kinematic()) b->placement = placement;
    }
    applyDrag(*b, dt);
  }
  // Colliders without a body stand in the world by themselves, and those whose shape and placement
  // are unchanged are passed over.
  for (auto& c : colliders_) {
    if (c->body) continue;
    const Transform& t = c->collider->transform();
    const bool reshaped = !(c->collider->shape() == c->built);
    const std::uint64_t placement = placementOf(t, nullptr);
    if (reshaped || placement != c->placement) {
      if (placement != c->placement && c->collider->attachedRigidBody()) {
        structureDirty_ = true;  // now under a body: it joins that body's shape
        continue;
      }
      const bool rescaled = !approxEqual(t.worldScale(), c->builtScale, 1e-5f);
      if (c->staticObject || reshaped || rescaled) placeStatic(*c, reshaped || rescaled);
    }
  }
}

// Writes simulated poses back to the transforms after the step. Kinematic bodies are left out
// because their transform is the source of the pose, not its result.
void BulletWorld::syncBodiesOut() {
  for (BodyRecord* b : byDepth_) {
    physics::RigidBody& body = *b->body;
    if (!b->inWorld || body.kinematic()) continue;
    btRigidBody& rb = *b->rb;
    const float limit = body.maxAngularVelocity();
    // An infinite limit means no cap. Otherwise the spin is shortened and its axis kept: 10 rad/s
    // under a limit of 7 is scaled by 0.7.
    if (std::isfinite(limit)) {
      const btVector3 w = rb.getAngularVelocity();
      if (w.length2() > limit * limit) rb.setAngularVelocity(w * (limit / w.length()));
    }
    // Bullet's transform is that of the centre-of-mass frame; the inverse leads back to the
    // object's origin.
    const btTransform object = rb.getWorldTransform() * b->comFrame.inverse();
    body.transform().setPositionAndRotation(toVec3(object.getOrigin()), toQuat(object.getRotation()));
  }
  // A separate pass, since writing one body's pose also changes the placement of bodies below it
  // in the tree. Recording the final values keeps the next syncBodiesIn from taking the
  // simulation's own writes for teleports. A kinematic body carried by a moved parent keeps its
  // old value and is therefore seen as moved.
  for (BodyRecord* b : byDepth_) {
    if (!b->body->kinematic()) b->placement = placementOf(b->body->transform(), nullptr);
  }
}

// The principal values rotated to world axes, for turning an angular acceleration into a torque.
btMatrix3x3 BulletWorld::worldInertia(const BodyRecord& b) const {
  const btMatrix3x3& r = b.rb->getWorldTransform().getBasis();
  return r * diagonal(b.principalInertia) * r.transpose();
}

// --- state and forces -------------------------------------------------------------

Vec3 BulletWorld::velocity(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  return b ? toVec3(b->rb->getLinearVelocity()) : Vec3{};
}

void BulletWorld::setVelocity(physics::RigidBody& body, const Vec3& v) {
  // Kinematic bodies ignore the call, as their velocity follows from their poses. Waking the body
  // matters because a sleeping one is not integrated.
  if (BodyRecord* b = record(body); b && !body.kinematic()) {
    b->rb->setLinearVelocity(toBt(v));
    b->rb->activate(true);
  }
}

Vec3 BulletWorld::angularVelocity(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  return b ? toVec3(b->rb->getAngularVelocity()) : Vec3{};
}

void BulletWorld::setAngularVelocity(physics::RigidBody& body, const Vec3& w) {
  if (BodyRecord* b = record(body); b && !body.kinematic()) {
    b->rb->setAngularVelocity(toBt(w));
    b->rb->activate(true);
  }
}

Vec3 BulletWorld::pointVelocity(const physics::RigidBody& body, const Vec3& worldPoint) const {
  const BodyRecord* b = record(body);
  if (!b) return {};
  // The arm is measured from the centre of mass, not from the object's origin, since Bullet's
  // linear velocity is that of the centre.
  return toVec3(b->rb->getVelocityInLocalPoint(toBt(worldPoint) - b->rb->getCenterOfMassPosition()));
}

void BulletWorld::addForce(physics::RigidBody& body, const Vec3& force, physics::ForceKind mode) {
  BodyRecord* b = record(body);
  if (!b || body.kinematic()) return;
  btRigidBody& rb = *b->rb;
  const btVector3 f = toBt(force);
  // Forces add up until the step and act over its time; impulses change the velocity at once. The
  // two kinds scaled by mass make the result independent of it: a VelocityChange of 2 on 150 kg is
  // an impulse of 300, which gives 2 m/s again.
  switch (mode) {
    case physics::ForceKind::Force: rb.applyCentralForce(f); break;
    case physics::ForceKind::Acceleration: rb.applyCentralForce(f * body.mass()); break;
    case physics::ForceKind::Impulse: rb.applyCentralImpulse(f); break;
    case physics::ForceKind::VelocityChange: rb.applyCentralImpulse(f * body.mass()); break;
  }
  rb.activate(true);
}

void BulletWorld::addTorque(physics::RigidBody& body, const Vec3& torque, physics::ForceKind mode) {
  BodyRecord* b = record(body);
  if (!b || body.kinematic()) return;
  btRigidBody& rb = *b->rb;
  const btVector3 t = toBt(torque);
  // The inertia tensor takes the place of mass here, in world axes like the torque itself. An
  // Acceleration of 3 about a principal axis with inertia 10 becomes a torque of 30.
  switch (mode) {
    case physics::ForceKind::Force: rb.applyTorque(t); break;
    case physics::ForceKind::Acceleration: rb.applyTorque(worldInertia(*b) * t); break;
    case physics::ForceKind::Impulse: rb.applyTorqueImpulse(t); break;
    case physics::ForceKind::VelocityChange: rb.applyTorqueImpulse(worldInertia(*b) * t); break;
  }
  rb.activate(true);
}

void BulletWorld::addForceAt(physics::RigidBody& body, const Vec3& force, const Vec3& worldPoint,
                                     physics::ForceKind mode) {
  BodyRecord* b = record(body);
  if (!b || body.kinematic()) return;
  btRigidBody& rb = *b->rb;
  const btVector3 arm = toBt(worldPoint) - rb.getCenterOfMassPosition();
  const btVector3 f = toBt(force);
  // Scaling by mass makes only the linear change independent of the body; how much it turns still
  // depends on its inertia and on the arm.
  switch (mode) {
    case physics::ForceKind::Force: rb.applyForce(f, arm); break;
    case physics::ForceKind::Acceleration: rb.applyForce(f * body.mass(), arm); break;
    case physics::ForceKind::Impulse: rb.applyImpulse(f, arm); break;
    case physics::ForceKind::VelocityChange: rb.applyImpulse(f * body.mass(), arm); break;
  }
  rb.activate(true);
}

Vec3 BulletWorld::centerOfMass(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  if (!b) return body.automaticCenterOfMass() ? Vec3{} : body.explicitCenterOfMass();
  // Pending collider or setting changes can still move the centre, so they are applied before it
  // is read. The cast lets a const query do that update.
  const_cast<BulletWorld*>(this)->refreshStructure();
  return toVec3(b->comFrame.getOrigin());
}

Vec3 BulletWorld::inertiaTensor(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  if (!b) return {};
  const_cast<BulletWorld*>(this)->refreshStructure();
  return toVec3(b->principalInertia);
}

Vec3 BulletWorld::position(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  if (!b) return body.transform().position();
  // Read from the simulation, so it can differ from the transform until the two are next
  // synchronised.
  return toVec3((b->rb->getWorldTransform() * b->comFrame.inverse()).getOrigin());
}

Quat BulletWorld::rotation(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  if (!b) return body.transform().rotation();
  return toQuat((b->rb->getWorldTransform() * b->comFrame.inverse()).getRotation());
}

void BulletWorld::movePose(physics::RigidBody& body, const Vec3& position, const Quat& rotation) {
  // The transform is the pose; the next step carries it into the simulation.
  body.transform().setPositionAndRotation(position, rotation);
}

bool BulletWorld::isSleeping(const physics::RigidBody& body) const {
  const BodyRecord* b = record(body);
  // A body that is not registered here counts as awake.
  return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void BulletWorld::setSleeping(physics::RigidBody& body, bool sleeping) {
  BodyRecord* b = record(body);
  if (!b || body.kinematic()) return;
  if (sleeping) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    // This has no effect on a body whose sleep threshold is zero or less: Bullet keeps
    // DISABLE_DEACTIVATION, and only the velocities are cleared.
    b->rb->setActivationState(ISLAND_SLEEPING);
  } else {
    b->rb->activate(true);
  }
}

void BulletWorld::leanHoldChanged(physics::RigidBody& body) {
  if (BodyRecord* b = record(body)) {
    syncLeanHold(*b);
    // A sleeping body would not respond to a new hold, so taking one wakes it; releasing the hold
    // does not.
    if (body.leanHeld()) b->rb->activate(true);
  }
}

void BulletWorld::bodySettingsChanged(physics::RigidBody& body) {
  BodyRecord* b = record(body);
  // With a rebuild pending, the mass properties would be computed from outdated shapes.
  if (!b || b->shapeDirty || structureDirty_) return;  // the next structure refresh applies them
  applySettings(*b);
}

}  // namespace openride::bullet

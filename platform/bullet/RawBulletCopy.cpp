/*
 * Copies the present state of a BulletWorld into a separate plain Bullet world, then lets callers
 * drive that copy by integer index. The constructor copies static geometry, then bodies with their
 * lean holds, then joints, which look up the bodies made before them. Callers get an index from
 * indexOf(), apply forces or set poses, call step() and read back poses and tyre contacts. Bullet
 * holds centre-of-mass poses while callers speak of object poses, so each body's comFrame converts
 * between the two. Triangle shapes are borrowed from the source, which must keep them alive as
 * long as the copy uses them.
 */
#include "platform/bullet/RawBulletCopy.h"

#include <cmath>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "core/math/MathUtil.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/Physics.h"
#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/LeanHoldConstraint.h"

namespace openride::bullet {

namespace {

// Marks (in a collision object's second user index) what rays pass through.
constexpr int kUnseenByRays = 1;

struct SeenByRays : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  // The mark is tested first, then Bullet's own group and mask filter.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex2() != kUnseenByRays && ClosestRayResultCallback::needsCollision(proxy);
  }
};

// Our contacts mix two materials by their rule; Bullet multiplies the two
// bodies' frictions. Static geometry gets 1, so a body's own friction is the
// mix of its material with the default one the ground has.
constexpr float kDefaultFriction = 0.6f;

// The result goes on the body alone: a mix of 0.6 times the ground's 1 is again 0.6 in Bullet's
// product.
float groundMix(const ColliderRecord& c) {
  const physics::FrictionMaterial* m = c.collider->material.get();
  if (!m) return kDefaultFriction;
  return physics::FrictionMaterial::combine(m->staticFriction, kDefaultFriction, m->frictionCombine,
                                            physics::CombineMode::Average);
}

/// A tyre of the copy: its axle in its body's frame, and its last contact.
struct Tyre {
  bool isTyre = false;
  btVector3 axle{1, 0, 0};
  RawBulletCopy::TyreContact contact;
};

/// Bullet's discrete world with the tyres' friction rows aimed between
/// finding contacts and solving them. Bodies carry their copy's index as the
/// user index; static geometry keeps Bullet's -1.
class TyreWorld final : public btDiscreteDynamicsWorld {
 public:
  // Keeps a reference to the vector itself, so tyres may still be added after the world is built.
  TyreWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
            btCollisionConfiguration* configuration, const std::vector<Tyre>& tyres)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), tyres_(tyres) {}

  const Tyre* tyreOf(const btCollisionObject* object) const {
    const int i = object->getUserIndex();
    // The sign test comes first because static geometry's -1 must not reach the vector.
    return i >= 0 && tyres_[static_cast<std::size_t>(i)].isTyre ? &tyres_[static_cast<std::size_t>(i)] : nullptr;
  }

  void performDiscreteCollisionDetection() override {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    btDispatcher& dispatcher = *getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* tyreBody = m->getBody0();
      const Tyre* tyre = tyreOf(tyreBody);
      // tyreBody changes along with the lookup, so the axle below is turned by the pose of the
      // body it belongs to. Between two tyres, body 0 decides the direction.
      if (!tyre) tyre = tyreOf(tyreBody = m->getBody1());
      for (int p = 0; p < m->getNumContacts(); ++p) {
        btManifoldPoint& pt = m->getContactPoint(p);
        // Any other contact works its friction direction out afresh each step.
        pt.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        if (!tyre) continue;
        // One friction row along the way the tyre rolls, none across it.
        const btVector3 n = pt.m_normalWorldOnB;
        // On level ground n is (0, 1, 0), and an axle along (1, 0, 0) gives (0, 0, -1), the line
        // the tyre rolls on. The sign does not matter, as friction acts both ways along it. The
        // length is the sine of the angle between normal and axle, so the test below catches an
        // axle within about 0.06 degrees of the normal.
        const btVector3 rolling = n.cross(tyreBody->getWorldTransform().getBasis() * tyre->axle);
        if (rolling.length2() < 1e-6f) continue;  // on its side: no way along to grip
        pt.m_lateralFrictionDir1 = rolling.normalized();
        pt.m_lateralFrictionDir2 = n.cross(pt.m_lateralFrictionDir1);
        // The row aims for zero sliding speed; any other value would drive the tyre like a
        // conveyor belt.
        pt.m_contactMotion1 = 0;
        pt.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
      }
    }
  }

 private:
  const std::vector<Tyre>& tyres_;
};

/// A copied joint's frame on its connected body, as configured, for steering it.
struct JointFrame {
  // Not owned: the constraint lives in `joints`.
  btGeneric6DofSpring2Constraint* constraint = nullptr;
  bool connectedIsA = true;
  btTransform connectedCom = btTransform::getIdentity();  // the connected body's centre-of-mass frame
  btVector3 origin{0, 0, 0};                               // the frame's origin in its object
  btMatrix3x3 axes = btMatrix3x3::getIdentity();           // the joint axes in the own body's object
};

}  // namespace

// A body's index is its place in `bodies`, and `tyres`, `comFrames`, `leanHolds` and `carried` use
// the same index, so they must stay equally long. A joint's index counts `jointFrames` only, since
// `joints` holds the lean constraints too.
struct RawBulletCopy::Parts {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::vector<Tyre> tyres;  // by body; before the world, which reads it
  // Refers to the members above, so they must be built before it and destroyed after it.
  TyreWorld world{&dispatcher, &broadphase, &solver, &configuration, tyres};
  std::vector<BuiltShape> shapes;
  std::vector<std::unique_ptr<btCompoundShape>> compounds;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  /// Each body's centre-of-mass frame in its object, as in the source.
  std::vector<std::unique_ptr<btTransform>> comFrames;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<LeanHoldConstraint*> leanHolds;  // by body; owned in `joints`
  /// By body: the bodies under it in the source's hierarchy, which its turns carry.
  std::vector<std::vector<int>> carried;
  std::vector<JointFrame> jointFrames;

  /// After a step: each tyre's contact from its manifold points and their impulses.
  void gatherTyreContacts(float dt);

  // Builds a new shape from the recorded description. The returned pointer stays good when
  // `shapes` grows, because it points at the shape and not at the vector's entry.
  btCollisionShape* copyShape(const ColliderRecord& c) {
    shapes.push_back(buildShape(c.built, c.builtScale));
    return shapes.back().shape.get();
  }
};

RawBulletCopy::RawBulletCopy(BulletWorld& source) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  btDiscreteDynamicsWorld& from = source.dynamicsWorld();
  p.world.setGravity(from.getGravity());
  // Brings the solver mode along with the iteration counts. Bullet uses the friction directions
  // set by TyreWorld only when that mode enables friction direction caching.
  p.world.getSolverInfo() = from.getSolverInfo();

  for (const auto& c : source.colliders()) {
    // Colliders that belong to a body are copied below as children of its compound, and triggers
    // are left out because nothing here would keep them from being solved as solid.
    if (c->body || !c->staticObject || c->isTrigger) continue;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c->shape.triangles ? c->shape.shape.get() : p.copyShape(*c));
    object->setWorldTransform(c->staticObject->getWorldTransform());
    object->setFriction(1);
    if (c->layer == physics::Physics::kIgnoreRaycastLayer) object->setUserIndex2(kUnseenByRays);
    // The mask is every group but static, so two static objects are never tested against each
    // other.
    p.world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    p.statics.push_back(std::move(object));
  }

  std::unordered_map<const BodyRecord*, btRigidBody*> copyOf;
  for (const auto& b : source.bodies()) {
    // A body outside the source's world gets no copy, and indexOf() answers -1 for it.
    if (!b->inWorld) continue;
    const btRigidBody& original = *b->rb;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->children.size()));
    float friction = kDefaultFriction;
    Tyre tyre;
    bool seenByRays = false;
    for (std::size_t i = 0; i < b->children.size(); ++i) {
      const ColliderRecord* c = b->children[i];
      // Skipped children make the copy's child numbers differ from the source's, which is why the
      // transform below is read with the source's index.
      if (!c || !c->shape.shape) continue;
      // The mark applies to the whole body, so one child on another layer is enough for rays to
      // see all of it.
      seenByRays = seenByRays || c->layer != physics::Physics::kIgnoreRaycastLayer;
      compound->addChildShape(b->compound->getChildTransform(static_cast<int>(i)), p.copyShape(*c));
      // Bullet keeps one friction per body, so the last child with a shape sets it.
      friction = groundMix(*c);
      tyre.isTyre = tyre.isTyre || c->collider->rollingGripOnly;
    }
    // The axle is the object's x axis, in Bullet's body frame (the centre-of-mass frame).
    tyre.axle = b->comFrame.getBasis().transpose() * btVector3(1, 0, 0);
    // Bullet stores inverses, where 0 means immovable. That becomes mass 0, which Bullet reads the
    // same way, and avoids a division by zero; the inertia below is treated alike for each axis.
    const float mass = original.getInvMass() > 0 ? 1 / original.getInvMass() : 0;
    const btVector3 inv = original.getInvInertiaDiagLocal();
    const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform = original.getWorldTransform();
    auto body = std::make_unique<btRigidBody>(info);
    body->setLinearVelocity(original.getLinearVelocity());
    body->setAngularVelocity(original.getAngularVelocity());
    // Must come before the body is added, because a flag here can tell the world not to apply its
    // own gravity.
    body->setFlags(original.getFlags());
    body->setFriction(friction);
    body->setRestitution(0);
    // Our drag divides by (1 + drag × step); Bullet's scales by (1 - damping)^step:
    // at a 0.02 s step they agree to a few parts in ten thousand.
    const physics::RigidBody& ours = *b->body;
    // Drag 0.5 gives 1 - (1 / 1.01)^50, about 0.392. Bullet then scales a 0.02 s step by (1 -
    // 0.392)^0.02, about 0.990, which is 1 / 1.01 again. Drag 0 gives damping 0.
    auto bulletDamping = [](float perSecond) { return 1 - std::pow(1 / (1 + perSecond * 0.02f), 1 / 0.02f); };
    body->setDamping(bulletDamping(ours.drag()), bulletDamping(ours.angularDamping()));
    body->setSleepingThresholds(original.getLinearSleepingThreshold(), original.getAngularSleepingThreshold());
    if (original.getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(DISABLE_DEACTIVATION);
    p.world.addRigidBody(body.get());
    // Adding a body to the world may overwrite its gravity with the world's, so its own is set
    // afterwards.
    body->setGravity(original.getGravity());
    copyOf[b.get()] = body.get();
    // The size before the push at the end of this pass is the index this body will have.
    body->setUserIndex(static_cast<int>(p.bodies.size()));
    if (!seenByRays) body->setUserIndex2(kUnseenByRays);
    p.tyres.push_back(tyre);
    index_[b->body] = static_cast<int>(p.bodies.size());
    // Held by pointer because a lean hold keeps a reference to the transform, which must not move
    // when the vector grows.
    p.comFrames.push_back(std::make_unique<btTransform>(b->comFrame));
    p.leanHolds.push_back(nullptr);
    // Without an active hold the entry stays null, and holdLean() does nothing for that body.
    if (b->leanHold && b->leanHoldInWorld) {
      auto hold = std::make_unique<LeanHoldConstraint>(*body, *p.comFrames.back());
      hold->setTarget(b->leanHold->target());
      hold->setOverrideNumSolverIterations(b->leanHold->getOverrideNumSolverIterations());
      p.world.addConstraint(hold.get(), true);
      p.leanHolds.back() = hold.get();
      p.joints.push_back(std::move(hold));
    }
    p.compounds.push_back(std::move(compound));
    p.bodies.push_back(std::move(body));
  }

  // Which bodies each body carries: those under its object in the source's hierarchy.
  p.carried.resize(p.bodies.size());
  for (const auto& [ours, copy] : index_) {
    // Climbs to the root rather than stopping at the parent, so a body is listed under every
    // copied body above it. setRotation() can then go through one list without recursion.
    for (const Transform* t = ours->transform().parent(); t; t = t->parent()) {
      const auto* above = t->object().component<physics::RigidBody>();
      auto it = above ? index_.find(above) : index_.end();
      if (it != index_.end()) p.carried[static_cast<std::size_t>(it->second)].push_back(copy);
    }
  }

  // Pairs the source keeps apart (a wheel inside its body's box).
  for (const auto& a : source.bodies()) {
    for (const auto& b : source.bodies()) {
      // Comparing addresses visits each pair once and leaves out a body paired with itself.
      if (a.get() >= b.get() || !copyOf.count(a.get()) || !copyOf.count(b.get())) continue;
      bool ignored = false;
      for (const ColliderRecord* ca : a->children)
        for (const ColliderRecord* cb : b->children)
          if (ca && cb && source.isIgnoringCollision(*ca->collider, *cb->collider)) ignored = true;
      // One ignored pair of colliders is enough to separate the two bodies entirely.
      if (!ignored) continue;
      // Bullet keeps such exceptions per object, so both sides are told.
      copyOf[a.get()]->setIgnoreCollisionCheck(copyOf[b.get()], true);
      copyOf[b.get()]->setIgnoreCollisionCheck(copyOf[a.get()], true);
    }
  }

  for (const auto& j : source.joints().joints()) {
    if (!j->constraint || !j->own || !copyOf.count(j->own)) continue;
    const btGeneric6DofSpring2Constraint& original = *j->constraint;
    auto bodyFor = [&](const btRigidBody& rb) -> btRigidBody& {
      for (const auto& [record, copy] : copyOf)
        if (record->rb.get() == &rb) return *copy;
      // A side that matches no copied body is Bullet's shared fixed body, the world end of a
      // joint.
      return btTypedConstraint::getFixedBody();
    };
    btRigidBody& a = bodyFor(original.getRigidBodyA());
    btRigidBody& b = bodyFor(original.getRigidBodyB());
    // Frame offsets are relative to the centre-of-mass frames, which the copied bodies share with
    // the source, so they carry over unchanged.
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
        a, b, original.getFrameOffsetA(), original.getFrameOffsetB(),
        const_cast<btGeneric6DofSpring2Constraint&>(original).getRotationOrder());
    // The cast is only for accessors that are not const; the source's constraint is read and not
    // changed.
    auto& src = const_cast<btGeneric6DofSpring2Constraint&>(original);
    *joint->getTranslationalLimitMotor() = *src.getTranslationalLimitMotor();
    for (int axis = 0; axis < 3; ++axis) *joint->getRotationalLimitMotor(axis) = *src.getRotationalLimitMotor(axis);
    // Copying the motors brings the numbers but not the flags that make Bullet use them.
    // setParam() sets the flag too; without it the axis would fall back to the solver's general
    // ERP.
    for (int axis = 0; axis < 6; ++axis) joint->setParam(BT_CONSTRAINT_STOP_ERP, src.getParam(BT_CONSTRAINT_STOP_ERP, axis), axis);
    joint->setOverrideNumSolverIterations(original.getOverrideNumSolverIterations());
    p.world.addConstraint(joint.get(), !j->joint->enableCollision);
    JointFrame frame;
    frame.constraint = joint.get();
    // Tells aimJoint() which of the two frames belongs to the connected side.
    frame.connectedIsA = !j->joint->swapBodies;
    // A joint to the world keeps the identity, so its frame is already in world space.
    if (j->connected) frame.connectedCom = j->connected->comFrame;
    frame.origin = j->frameInConnected.getOrigin();
    frame.axes = j->frameInOwn.getBasis();
    jointIndex_[j->joint] = static_cast<int>(p.jointFrames.size());
    p.jointFrames.push_back(frame);
    p.joints.push_back(std::move(joint));
  }
}

// `world` is destroyed after the objects listed below it in Parts, so they are taken out first,
// joints before the bodies they refer to.
RawBulletCopy::~RawBulletCopy() {
  Parts& p = *parts_;
  for (auto& j : p.joints) p.world.removeConstraint(j.get());
  for (auto& b : p.bodies) p.world.removeRigidBody(b.get());
  for (auto& s : p.statics) p.world.removeCollisionObject(s.get());
}

RawBulletCopy::RayHit RawBulletCopy::ray(const Vec3& from, const Vec3& direction, float length) const {
  const btVector3 a = toBt(from);
  const btVector3 b = toBt(from + direction.normalized() * length);
  SeenByRays callback(a, b);
  // Bullet's default cast strays far from the surface of a big box: its exact mode is what gives the ground.
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  parts_->world.rayTest(a, b, callback);
  RayHit hit;
  if (!callback.hasHit()) return hit;
  hit.hit = true;
  // The fraction runs from 0 to 1 along the ray: 0.25 on an 8 m ray is 2 m.
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = toVec3(callback.m_hitPointWorld);
  hit.normal = toVec3(callback.m_hitNormalWorld).normalized();
  return hit;
}

void RawBulletCopy::step(float dt) {
  // Zero substeps means one step of exactly dt. Contacts are gathered afterwards because the
  // impulses exist only once the solver has run; dt must be above zero, as they are divided by it.
  parts_->world.stepSimulation(dt, 0, dt);
  parts_->gatherTyreContacts(dt);
}

void RawBulletCopy::Parts::gatherTyreContacts(float dt) {
  // A tyre that no manifold mentions then reads as not touching, with no load.
  for (Tyre& t : tyres) t.contact = {};
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // Both sides are tried, so two tyres that touch each other both record the contact.
    for (bool tyreIsA : {true, false}) {
      const btCollisionObject* object = tyreIsA ? m->getBody0() : m->getBody1();
      const int index = object->getUserIndex();
      if (index < 0 || !tyres[static_cast<std::size_t>(index)].isTyre) continue;
      TyreContact& c = tyres[static_cast<std::size_t>(index)].contact;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        c.touching = true;
        // Takes the point on the surface the tyre rests on. Bullet's normal points from B to A, so
        // it is flipped when the tyre is B and always points toward the tyre. With several points
        // the last one gives position and normal.
        c.point = toVec3(tyreIsA ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
        c.normal = toVec3(tyreIsA ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
        // Impulse over time is force, summed over the points: 1.2 and 0.8 N·s in a 0.02 s step
        // make 60 + 40 = 100 N.
        if (pt.m_appliedImpulse > 0) c.load += pt.m_appliedImpulse / dt;
      }
    }
  }
}

// The methods that take an index use it unchecked, so callers must rule out -1 first.
int RawBulletCopy::indexOf(const physics::RigidBody& body) const {
  auto it = index_.find(&body);
  return it == index_.end() ? -1 : it->second;
}

int RawBulletCopy::indexOf(const physics::ConfigurableJoint& joint) const {
  auto it = jointIndex_.find(&joint);
  return it == jointIndex_.end() ? -1 : it->second;
}

std::size_t RawBulletCopy::bodyCount() const { return parts_->bodies.size(); }

Vec3 RawBulletCopy::position(int body) const {
  const Parts& p = *parts_;
  // Bullet's pose is the object's pose times comFrame, so the inverse on the right recovers the
  // object's.
  return toVec3((p.bodies[body]->getWorldTransform() * p.comFrames[body]->inverse()).getOrigin());
}

Quat RawBulletCopy::rotation(int body) const {
  const Parts& p = *parts_;
  return toQuat((p.bodies[body]->getWorldTransform() * p.comFrames[body]->inverse()).getRotation());
}

void RawBulletCopy::setRotation(int body, const Quat& rotation) {
  Parts& p = *parts_;
  const btTransform& com = *p.comFrames[body];
  const btTransform object = p.bodies[body]->getWorldTransform() * com.inverse();
  // The world-space motion from the old object pose to the new one, with the object's origin as
  // the fixed point. Applied from the left, it carries other bodies round that origin as if they
  // were rigidly attached.
  const btTransform turn = btTransform(toBt(rotation), object.getOrigin()) * object.inverse();
  auto move = [&](int i) {
    btRigidBody& rb = *p.bodies[i];
    const btTransform pose = turn * rb.getWorldTransform();
    rb.setCenterOfMassTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    // Wakes a sleeping body so that the next step takes the new pose into account. Velocities are
    // left as they were.
    rb.activate(true);
  };
  move(body);
  for (int i : p.carried[body]) move(i);
}

Vec3 RawBulletCopy::velocity(int body) const { return toVec3(parts_->bodies[body]->getLinearVelocity()); }

void RawBulletCopy::setVelocity(int body, const Vec3& v) { parts_->bodies[body]->setLinearVelocity(toBt(v)); }

Vec3 RawBulletCopy::angularVelocity(int body) const { return toVec3(parts_->bodies[body]->getAngularVelocity()); }

void RawBulletCopy::setAngularVelocity(int body, const Vec3& w) { parts_->bodies[body]->setAngularVelocity(toBt(w)); }

Vec3 RawBulletCopy::pointVelocity(int body, const Vec3& worldPoint) const {
  const btRigidBody& rb = *parts_->bodies[body];
  // Despite its name, Bullet's method wants the offset from the centre of mass along world axes,
  // so no rotation is undone here.
  return toVec3(rb.getVelocityInLocalPoint(toBt(worldPoint) - rb.getCenterOfMassPosition()));
}

void RawBulletCopy::addForce(int body, const Vec3& force) { parts_->bodies[body]->applyCentralForce(toBt(force)); }

void RawBulletCopy::addForceAt(int body, const Vec3& force, const Vec3& worldPoint) {
  btRigidBody& rb = *parts_->bodies[body];
  // The offset from the centre of mass adds the torque that a push at that point causes.
  rb.applyForce(toBt(force), toBt(worldPoint) - rb.getCenterOfMassPosition());
}

void RawBulletCopy::addTorque(int body, const Vec3& torque) { parts_->bodies[body]->applyTorque(toBt(torque)); }

void RawBulletCopy::holdLean(int body, float degrees) {
  if (LeanHoldConstraint* hold = parts_->leanHolds[body]) hold->setTarget(degrees * math::kDeg2Rad);
}

float RawBulletCopy::friction(int body) const { return parts_->bodies[body]->getFriction(); }

void RawBulletCopy::aimJoint(int joint, const Quat& rotation) {
  const JointFrame& f = parts_->jointFrames[joint];
  // Turns the joint axes by the rotation asked for, places them at the configured origin in the
  // connected object, then moves the result into that body's centre-of-mass frame, which Bullet's
  // offsets use.
  const btTransform frame = f.connectedCom.inverse() * btTransform(btMatrix3x3(toBt(rotation)) * f.axes, f.origin);
  btGeneric6DofSpring2Constraint& c = *f.constraint;
  // Only the connected side's frame is replaced; the own side is passed back as it was.
  if (f.connectedIsA) c.setFrames(frame, c.getFrameOffsetB());
  else c.setFrames(c.getFrameOffsetA(), frame);
}

// The reference stays valid as long as the copy does, but each step rewrites what it shows. A body
// that is no tyre gives an empty contact.
const RawBulletCopy::TyreContact& RawBulletCopy::tyreContact(int body) const {
  return parts_->tyres[body].contact;
}

}  // namespace openride::bullet

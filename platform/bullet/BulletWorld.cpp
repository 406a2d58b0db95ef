/*
 * Keeps a Bullet dynamics world in line with the scene's bodies, colliders and joints. Adding or
 * removing a component edits its record and sets structureDirty_; building shapes, placing static
 * objects and connecting joints wait for refreshStructure, which step runs before it simulates.
 * While Bullet steps, filterContacts edits the contact points ahead of the solver, and afterwards
 * step reads the impulses, corrects the result and writes poses back. A collider ends up as a
 * child of a body's compound, as a static object of its own, or as neither when it has no usable
 * shape. Scene links and Bullet user pointers hold raw record addresses, so they must go before
 * the record is freed.
 */
#include "platform/bullet/BulletWorld.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"

namespace openride::bullet {

namespace {

// Bullet's user index tells what a collision object's user pointer is.
constexpr int kBodyTag = 1;
constexpr int kStaticTag = 2;

// Removes in constant time by moving the last record into the gap, so list order is not kept. With
// four records, erasing index 1 puts the record from index 3 there and sets its index to 1. The
// record is destroyed here, so rec must not be used afterwards.
template <class T>
void eraseRecord(std::vector<std::unique_ptr<T>>& list, T* rec) {
  const std::size_t i = rec->index;
  if (i != list.size() - 1) {
    list[i] = std::move(list.back());
    list[i]->index = i;
  }
  list.pop_back();
}

}  // namespace

// A static object carries its collider directly and ignores childIndex. A body looks the child up
// in its children list, and an index outside that list, such as -1, is resolved only when the body
// has a single child. The result can be null even for a valid index, because removeCollider
// empties slots until the next rebuild.
ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  if (object->getUserIndex() == kStaticTag) return static_cast<ColliderRecord*>(object->getUserPointer());
  if (object->getUserIndex() != kBodyTag) return nullptr;
  auto* body = static_cast<BodyRecord*>(object->getUserPointer());
  if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size())) return body->children[childIndex];
  return body->children.size() == 1 ? body->children[0] : nullptr;
}

// Each part is handed raw pointers to those made before it, so the order matters. The members are
// declared in the same order and are therefore destroyed in reverse, users before what they use.
BulletWorld::BulletWorld() {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<FilteringDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    configuration_.get(), *this);
  world_->setGravity(btVector3(0, -9.81f, 0));
  world_->getSolverInfo().m_numIterations = 10;
  // Lets a tyre's contact keep the friction direction filterContacts gives it;
  // every other contact has its direction worked out afresh each step, as before.
  world_->getSolverInfo().m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
  joints_ = std::make_unique<BulletJointSystem>(*world_);
}

BulletWorld::~BulletWorld() { detachAll(); }

// Takes everything out of Bullet while the objects it points to still exist: joints first, then
// skipped pairs, bodies and static objects, and only then the records. Clearing each link lets the
// component be added to a world again. The ignored collider pairs are kept.
void BulletWorld::detachAll() {
  joints_->clear();
  while (!ignoredObjects_.empty()) forgetIgnoredObject(ignoredObjects_.back().first);
  for (auto& b : bodies_) {
    removeFromWorld(*b);
    b->body->physicsLink() = {};
  }
  for (auto& c : colliders_) {
    removeStaticObject(*c);
    c->collider->physicsLink() = {};
  }
  bodies_.clear();
  colliders_.clear();
  byDepth_.clear();
  contacts_.clear();
}

// --- membership -------------------------------------------------------------

void BulletWorld::addBody(physics::RigidBody& body) {
  // A body that already belongs to a world, this one or another, is left as it is.
  if (body.physicsLink().world) return;
  auto rec = std::make_unique<BodyRecord>();
  rec->body = &body;
  rec->id = nextId_++;
  rec->compound = std::make_unique<btCompoundShape>(true, 0);
  rec->motion = std::make_unique<btDefaultMotionState>();
  // The compound is still empty and the inertia of 1 is a placeholder; rebuildBody swaps in a
  // filled compound and has the mass properties computed. The body does not join Bullet's world
  // here.
  btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, rec->compound.get(), btVector3(1, 1, 1));
  rec->rb = std::make_unique<btRigidBody>(info);
  rec->rb->setUserPointer(rec.get());
  rec->rb->setUserIndex(kBodyTag);
  rec->rb->setDamping(0, 0);
  rec->rb->setWorldTransform(objectPose(*rec));
  rec->index = bodies_.size();
  // Taking the raw pointer before the move below is fine: moving the unique_ptr leaves the record
  // at the same address.
  body.physicsLink() = {this, rec.get()};
  bodies_.push_back(std::move(rec));
  structureDirty_ = true;
}

void BulletWorld::removeBody(physics::RigidBody& body) {
  BodyRecord* rec = record(body);
  if (!rec) return;
  // A Bullet constraint refers to its bodies by reference, so the joints let go before the rigid
  // body is destroyed.
  joints_->releaseBody(*rec);
  for (auto& c : colliders_) {
    if (c->body == rec) {
      // The collider outlives the body. With no owner noted, the next assignColliders can place it
      // as a static object or give it to another body.
      c->body = nullptr;
      c->childIndex = -1;
    }
  }
  removeFromWorld(*rec);
  forgetIgnoredObject(rec->rb.get());
  body.physicsLink() = {};
  // byDepth_ holds raw pointers and is refilled only by refreshStructure, so the record must leave
  // it before being freed.
  byDepth_.erase(std::remove(byDepth_.begin(), byDepth_.end(), rec), byDepth_.end());
  eraseRecord(bodies_, rec);
  structureDirty_ = true;
}

void BulletWorld::addCollider(Collider& collider) {
  if (collider.physicsLink().world) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &collider;
  rec->handle = Ref<Collider>(&collider);
  // Bodies and colliders draw from the same counter, so an id is never shared between the two
  // kinds.
  rec->id = nextId_++;
  // Ignore counts are keyed by instance id and exist apart from records, so a pair ignored before
  // this collider was added still takes effect.
  auto count = ignoreCounts_.find(collider.instanceId());
  rec->hasIgnores = count != ignoreCounts_.end() && count->second > 0;
  rec->index = colliders_.size();
  collider.physicsLink() = {this, rec.get()};
  colliders_.push_back(std::move(rec));
  structureDirty_ = true;
}

void BulletWorld::removeCollider(Collider& collider) {
  auto* rec = static_cast<ColliderRecord*>(collider.physicsLink().record);
  if (!rec || collider.physicsLink().world != this) return;
  removeStaticObject(*rec);
  if (BodyRecord* b = rec->body) {
    // The compound must not keep a shape this record owns; the body is rebuilt before the next use.
    if (rec->shape.shape) b->compound->removeChildShape(rec->shape.shape.get());
    for (auto& child : b->children) {
      if (child == rec) child = nullptr;
    }
    // The emptied slot only avoids a dangling pointer; the rebuild this asks for makes the child
    // list and its indices afresh.
    b->shapeDirty = true;
  }
  collider.physicsLink() = {};
  eraseRecord(colliders_, rec);
  structureDirty_ = true;
}

void BulletWorld::addJoint(physics::ConfigurableJoint& joint) {
  if (joint.physicsLink().world) return;
  // This only makes the record; connectJoints ties it to its bodies at the next structure refresh.
  joint.physicsLink() = {this, &joints_->add(joint)};
  structureDirty_ = true;
}

void BulletWorld::removeJoint(physics::ConfigurableJoint& joint) {
  auto* rec = static_cast<JointRecord*>(joint.physicsLink().record);
  if (!rec || joint.physicsLink().world != this) return;
  // The bodies' joint lists hold raw pointers to the record, so they are purged before joints_
  // destroys it.
  for (auto& b : bodies_) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), rec), b->joints.end());
  joint.physicsLink() = {};
  joints_->remove(*rec);
  structureDirty_ = true;
}

// --- structure ----------------------------------------------------------------

void BulletWorld::refreshStructure() {
  if (!structureDirty_) return;
  // Cleared before the work, so a change flagged while it runs is kept for the next call.
  structureDirty_ = false;
  ignoredObjectsDirty_ = true;  // colliders may have changed objects
  // Assignment comes first because it decides which bodies need rebuilding, and joints are
  // connected last, to bodies already in their new shape.
  assignColliders();
  for (auto& b : bodies_) {
    if (b->shapeDirty) rebuildBody(*b);
  }
  connectJoints();
  byDepth_.clear();
  for (auto& b : bodies_) {
    int depth = 0;
    // Every ancestor transform counts, not just those with bodies: a body on a root object has
    // depth 0, one two levels down has depth 2.
    for (const Transform* t = b->body->transform().parent(); t; t = t->parent()) ++depth;
    b->depth = depth;
    byDepth_.push_back(b.get());
  }
  std::stable_sort(byDepth_.begin(), byDepth_.end(),
                   [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
}

void BulletWorld::assignColliders() {
  for (auto& c : colliders_) {
    physics::RigidBody* owner = c->collider->attachedRigidBody();
    BodyRecord* target = owner ? record(*owner) : nullptr;
    const bool mesh = c->collider->shape().kind == physics::ShapeKind::Mesh;
    // Such a collider gets neither a body nor a static object, so it takes no part in collisions,
    // and the warning repeats on each structure refresh.
    if (target && mesh) {
      log::warn(c->collider->transform().path(), ": MeshCollider on a moving body is left out of its shape");
      if (c->body) c->body->shapeDirty = true;
      c->body = nullptr;
      removeStaticObject(*c);
      continue;
    }
    // Both the body losing the collider and the one gaining it need a new compound. A collider
    // that loses its body without gaining one falls through to the static placement below in the
    // same pass.
    if (target != c->body) {
      if (c->body) c->body->shapeDirty = true;
      removeStaticObject(*c);
      c->body = target;
      c->childIndex = -1;
      if (target) target->shapeDirty = true;
    }
    if (!c->body && !c->staticObject) placeStatic(*c, true);
  }
}

void BulletWorld::rebuildBody(BodyRecord& b) {
  // The body stays out of Bullet's world while its shape and mass change, and applySettings at the
  // end puts it back.
  removeFromWorld(b);
  ignoredObjectsDirty_ = true;  // its colliders may have changed
  auto fresh = std::make_unique<btCompoundShape>(true, 0);
  // The rigid body is pointed at the new compound before the assignment below frees the old one,
  // so it never refers to a dead shape.
  b.rb->setCollisionShape(fresh.get());
  b.compound = std::move(fresh);
  b.children.clear();
  b.childPoses.clear();
  const Transform& bodyT = b.body->transform();
  const btTransform bodyInverse = objectPose(b).inverse();
  b.scale = bodyT.worldScale();
  for (auto& c : colliders_) {
    if (c->body != &b) continue;
    Collider& col = *c->collider;
    const Transform& t = col.transform();
    // The shape description and scale are copied, recording what the Bullet shape was built from.
    c->built = col.shape();
    c->builtScale = t.worldScale();
    c->shape = buildShape(c->built, c->builtScale);
    c->isTrigger = c->built.isTrigger;
    c->layer = col.object().layer();
    c->placement = placementOf(t, &bodyT);
    c->childIndex = -1;
    // A collider without a usable shape still belongs to the body but has no child, which its
    // index of -1 shows.
    if (!c->shape.shape) continue;
    c->childIndex = static_cast<int>(b.children.size());
    b.children.push_back(c.get());
    // Kept parallel to children, so one index serves both lists. The pose is relative to the body:
    // with the body unrotated at x = 10 and the collider's centre at x = 12, the child sits at x =
    // 2.
    b.childPoses.push_back(bodyInverse * toBt(t.toWorldPoint(c->built.center), t.rotation()));
  }
  computeMassProperties(b);
  b.appliedSettings = 0;
  applySettings(b);  // places the children in the centre-of-mass frame and joins the world
  b.shapeDirty = false;
}

// Either builds a new static object or, when one exists and rebuildShape is false, just moves it.
// An empty shape returns early with no object, so assignColliders tries again on its next pass.
void BulletWorld::placeStatic(ColliderRecord& c, bool rebuildShape) {
  Collider& col = *c.collider;
  const Transform& t = col.transform();
  if (rebuildShape || !c.staticObject) {
    // The old object must leave the world first, since replacing c.shape below frees the shape it
    // uses.
    removeStaticObject(c);
    c.built = col.shape();
    c.builtScale = t.worldScale();
    c.shape = buildShape(c.built, c.builtScale);
    c.isTrigger = c.built.isTrigger;
    if (!c.shape.shape) return;
    c.staticObject = std::make_unique<btCollisionObject>();
    c.staticObject->setCollisionShape(c.shape.shape.get());
    c.staticObject->setUserPointer(&c);
    c.staticObject->setUserIndex(kStaticTag);
    // A trigger still produces contact points for filterContacts to report, but Bullet gives it no
    // response.
    c.staticObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      (c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    c.staticObject->setWorldTransform(toBt(t.toWorldPoint(c.built.center), t.rotation()));
    // The exclusive or clears the static bit from the full mask, so static objects are not paired
    // with one another.
    world_->addCollisionObject(c.staticObject.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  } else {
    c.staticObject->setWorldTransform(toBt(t.toWorldPoint(c.built.center), t.rotation()));
    // Moves the broadphase box along with the object, so overlaps are looked for at the new place.
    world_->updateSingleAabb(c.staticObject.get());
  }
  c.layer = col.object().layer();
  // The walk goes up to the root because a static collider's world pose depends on all its
  // ancestors. rebuildBody stops at the body instead, since its children move with it.
  c.placement = placementOf(t, nullptr);
}

void BulletWorld::removeStaticObject(ColliderRecord& c) {
  if (!c.staticObject) return;
  // Skipped pairs name the object by address, so they are undone while it still exists.
  forgetIgnoredObject(c.staticObject.get());
  world_->removeCollisionObject(c.staticObject.get());
  c.staticObject.reset();
}

void BulletWorld::removeFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  // Cleared first because syncLeanHold reads it: seeing the body out of the world, it removes the
  // lean constraint before the body itself goes.
  b.inWorld = false;
  syncLeanHold(b);
  world_->removeRigidBody(b.rb.get());
}

void BulletWorld::addToWorld(BodyRecord& b) {
  if (b.inWorld) return;
  world_->addRigidBody(b.rb.get());
  b.inWorld = true;
  // Bullet sets the world's gravity on a body as it is added, so the zero has to follow
  // addRigidBody.
  if (!b.body->affectedByGravity()) b.rb->setGravity(btVector3(0, 0, 0));
  syncLeanHold(b);
}

void BulletWorld::syncLeanHold(BodyRecord& b) {
  const physics::RigidBody& body = *b.body;
  const bool wanted = b.inWorld && body.leanHeld() && !body.kinematic();
  // Made on first need and then kept, so letting go and holding again reuses the same constraint.
  if (wanted && !b.leanHold) b.leanHold = std::make_unique<LeanHoldConstraint>(*b.rb, b.comFrame);
  if (b.leanHold) {
    b.leanHold->setTarget(body.heldLean() * math::kDeg2Rad);
    b.leanHold->setOverrideNumSolverIterations(body.solverIterations());
  }
  // The target and iteration count above are refreshed even when membership does not change;
  // Bullet's constraint list is touched only on a switch.
  if (wanted == b.leanHoldInWorld) return;
  if (wanted) world_->addConstraint(b.leanHold.get(), true);
  else world_->removeConstraint(b.leanHold.get());
  b.leanHoldInWorld = wanted;
}

void BulletWorld::connectJoints() {
  // The lists are emptied and filled again on each refresh, so no joint is listed twice.
  for (auto& b : bodies_) b->joints.clear();
  joints_->connect([this](physics::RigidBody& body) { return record(body); });
}

// --- stepping -------------------------------------------------------------------

void BulletWorld::step(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative lengths.
  if (!(dt > 0)) return;
  joints_->setStepLength(dt);
  refreshStructure();
  syncBodiesIn(dt);
  // Picks up structure changes flagged while bodies were synced in, and returns at once if there
  // were none. Both refreshes come before the ignored objects, because rebuilding can replace the
  // objects those pairs name.
  refreshStructure();
  if (ignoredObjectsDirty_) refreshIgnoredObjects();
  joints_->syncSettings();
  joints_->drive(dt);
  // Taken right before the simulation, so the distance each body covers in the step can be
  // measured from it.
  for (BodyRecord* b : byDepth_) b->lastCenter = b->rb->getCenterOfMassPosition();
  contacts_.beginStep();
  // With zero substeps Bullet advances by exactly dt in one go, without interpolating or carrying
  // time over. Observations from filterContacts arrive during this call, so contacts_ must have
  // begun its step.
  world_->stepSimulation(dt, 0, dt);
  // Reads the solver's impulses from the manifolds while they are fresh. The sweep and the joint
  // projection then correct the bodies before their poses are written out, and contacts finish
  // last, when the scene holds the new poses.
  gatherPressing(dt);
  sweepFastBodies();
  joints_->project();
  syncBodiesOut();
  contacts_.finishStep();
}

void BulletWorld::filterContacts(btDispatcher& dispatcher) {
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const btRigidBody* r0 = btRigidBody::upcast(o0);
    const btRigidBody* r1 = btRigidBody::upcast(o1);
    // Runs backwards because removing a point moves the last one into its slot. If point 1 of 4
    // goes, point 3 takes its place and has already been handled.
    for (int p = m->getNumContacts() - 1; p >= 0; --p) {
      btManifoldPoint& pt = m->getContactPoint(p);
      ColliderRecord* c0 = colliderOf(o0, pt.m_index0);
      ColliderRecord* c1 = colliderOf(o1, pt.m_index1);
      if (!c0 || !c1) continue;
      // The two flags are a cheap test that spares most contacts the set lookup. An ignored point
      // goes before observe, so it is neither solved nor reported.
      if (c0->hasIgnores && c1->hasIgnores && ignoring(*c0, *c1)) {
        m->removeContactPoint(p);
        continue;
      }
      const bool trigger = c0->isTrigger || c1->isTrigger;
      const btVector3 v0 = r0 ? r0->getLinearVelocity() : btVector3(0, 0, 0);
      const btVector3 v1 = r1 ? r1->getLinearVelocity() : btVector3(0, 0, 0);
      if (!trigger) {
        const physics::FrictionMaterial* m0 = c0->collider->material.get();
        const physics::FrictionMaterial* m1 = c1->collider->material.get();
        // Sliding faster than 5 cm/s: the dynamic coefficients hold, else the static ones.
        const btVector3 n = pt.m_normalWorldOnB;
        // Velocities are taken at the contact point, so spin counts: a rolling wheel can have
        // almost no slip while its centre moves fast. An object that is not a rigid body counts as
        // standing still.
        btVector3 slip = (r0 ? r0->getVelocityInLocalPoint(pt.getPositionWorldOnA() - r0->getCenterOfMassPosition())
                             : btVector3(0, 0, 0)) -
                         (r1 ? r1->getVelocityInLocalPoint(pt.getPositionWorldOnB() - r1->getCenterOfMassPosition())
                             : btVector3(0, 0, 0));
        // Drops the part along the normal, so a body landing straight down is not taken to be
        // sliding.
        slip -= n * slip.dot(n);
        // Compares squares to avoid a root. Slip of 0.03 m/s on each of two axes gives 0.0018,
        // under 0.0025, so static friction holds; 0.04 on each gives 0.0032 and counts as sliding.
        const bool sliding = slip.length2() > 0.05f * 0.05f;
        const float f0 = m0 ? (sliding ? m0->dynamicFriction : m0->staticFriction) : 0.6f;
        const float f1 = m1 ? (sliding ? m1->dynamicFriction : m1->staticFriction) : 0.6f;
        const auto avg = physics::CombineMode::Average;
        // Written afresh each step, so a changed material or a switch between sticking and sliding
        // also reaches contacts that persist. A collider without a material counts as friction
        // 0.6, bounciness 0 and average combining.
        pt.m_combinedFriction =
            physics::FrictionMaterial::combine(f0, f1, m0 ? m0->frictionCombine : avg, m1 ? m1->frictionCombine : avg);
        pt.m_combinedRestitution = physics::FrictionMaterial::combine(
            m0 ? m0->bounciness : 0, m1 ? m1->bounciness : 0, m0 ? m0->bounceCombine : avg,
            m1 ? m1->bounceCombine : avg);
      }
      if (!trigger) aimFriction(pt, *c0, *c1);
      // Bullet keeps points for shapes that are near but still apart, so the distance decides
      // which ones are reported as touching.
      if (pt.getDistance() <= ContactTracker::kTouchDistance) {
        contacts_.observe(*c0, *c1, (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f,
                          pt.m_normalWorldOnB, pt.getDistance(), v1 - v0, trigger);
      }
      // Done after observe, because pt refers to the slot being freed. The trigger contact is
      // reported but never reaches the solver.
      if (trigger) m->removeContactPoint(p);
    }
  }
}

void BulletWorld::aimFriction(btManifoldPoint& pt, const ColliderRecord& c0, const ColliderRecord& c1) {
  // When both colliders are of this kind, the first one sets the direction.
  const Collider* tyre = c0.collider->rollingGripOnly ? c0.collider : (c1.collider->rollingGripOnly ? c1.collider : nullptr);
  if (!tyre) {
    // Contact points persist between steps, so a flag set earlier must be cleared for Bullet to
    // choose the direction itself.
    pt.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    return;
  }
  // One friction row along the way the tyre rolls, none across it: Bullet's own
  // direction follows the slip before the solve, which on a driven or braked
  // tyre is mostly along it, and would hand the side grip to chance.
  const btVector3 n = pt.m_normalWorldOnB;
  // The axle crossed with the normal lies in the contact plane along the roll. A normal of (0, 1,
  // 0) and an axle of (1, 0, 0) give (0, 0, -1); the sign does not matter, as friction acts both
  // ways.
  const btVector3 rolling = n.cross(toBt(tyre->transform().rotation() * Vec3::right()));
  // The length is the sine of the angle between axle and normal, so this catches angles under
  // about 0.06 degrees, where normalizing would give a meaningless direction.
  if (rolling.length2() < 1e-6f) {  // rolling on its side: no way along to grip
    pt.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    return;
  }
  pt.m_lateralFrictionDir1 = rolling.normalized();
  pt.m_lateralFrictionDir2 = n.cross(pt.m_lateralFrictionDir1);
  pt.m_contactMotion1 = 0;
  // Bullet honours this flag only because the constructor turned on friction direction caching.
  pt.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
}

void BulletWorld::gatherPressing(float dt) {
  ++steps_;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.m_appliedImpulse <= 0) continue;
      for (ColliderRecord* c : {colliderOf(m->getBody0(), pt.m_index0), colliderOf(m->getBody1(), pt.m_index1)}) {
        if (!c) continue;
        // The step number marks whose sum is current, so colliders without contacts need no reset
        // pass; the first contact of a step zeroes the old sum.
        if (c->pressingStep != steps_) {
          c->pressingStep = steps_;
          c->pressing = 0;
        }
        // Impulse over time is force: 2 N s in a 0.02 s step adds 100 N. Magnitudes are summed, so
        // presses from opposite sides add up instead of cancelling.
        c->pressing += pt.m_appliedImpulse / dt;
      }
    }
  }
}

float BulletWorld::pressingForce(const Collider& collider) const {
  auto* rec = static_cast<const ColliderRecord*>(const_cast<Collider&>(collider).physicsLink().record);
  if (!rec || const_cast<Collider&>(collider).physicsLink().world != this) return 0;
  // A sum left from an earlier step means nothing pressed in the latest one, so it reads as zero.
  return rec->pressingStep == steps_ ? rec->pressing : 0.0f;
}

// --- pair rules and helpers ---------------------------------------------------------

std::pair<std::uint64_t, std::uint64_t> BulletWorld::pairKey(const Collider& a, const Collider& b) {
  // Ordering the ids makes the key the same either way round: 7 with 3 and 3 with 7 both give (3,
  // 7).
  const std::uint64_t x = a.instanceId(), y = b.instanceId();
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

bool BulletWorld::ignoring(const ColliderRecord& a, const ColliderRecord& b) const {
  return ignoredPairs_.count(pairKey(*a.collider, *b.collider)) != 0;
}

void BulletWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  const auto key = pairKey(a, b);
  const bool present = ignoredPairs_.count(key) != 0;
  // Repeating a call changes nothing, which keeps the counts below equal to the number of pairs
  // naming each collider.
  if (ignore == present) return;
  const int delta = ignore ? 1 : -1;
  if (ignore) ignoredPairs_.insert(key);
  else ignoredPairs_.erase(key);
  ignoredObjectsDirty_ = true;
  for (Collider* c : {&a, &b}) {
    // A collider ignoring two others has a count of 2; dropping one pair leaves 1 and the flag
    // set, dropping the second clears it. Colliders not yet in a world are counted too, and
    // addCollider reads the count later.
    int& n = ignoreCounts_[c->instanceId()];
    n += delta;
    if (auto* rec = static_cast<ColliderRecord*>(c->physicsLink().record); rec && c->physicsLink().world == this)
      rec->hasIgnores = n > 0;
  }
  // Drop the contacts already cached for the pair's objects, so the rule holds from the next step.
  for (Collider* c : {&a, &b}) {
    auto* rec = static_cast<ColliderRecord*>(c->physicsLink().record);
    if (!rec || c->physicsLink().world != this) continue;
    // A collider waiting for its first structure refresh has neither object, and then there are no
    // contacts to drop.
    btCollisionObject* obj = rec->staticObject ? rec->staticObject.get() : (rec->body ? rec->body->rb.get() : nullptr);
    if (obj && obj->getBroadphaseHandle())
      broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), dispatcher_.get());
  }
}

bool BulletWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
  return ignoredPairs_.count(pairKey(a, b)) != 0;
}

Vec3 BulletWorld::gravity() const { return toVec3(world_->getGravity()); }

void BulletWorld::setGravity(const Vec3& g) {
  world_->setGravity(toBt(g));
  for (auto& b : bodies_) {
    // Setting the world's gravity can overwrite that of its bodies, so those that opt out are
    // zeroed again.
    if (!b->body->affectedByGravity()) b->rb->setGravity(btVector3(0, 0, 0));
    b->rb->activate(true);
  }
}

// Folds the version and address of each transform from the collider up to, but not including,
// stopAt into one number, so a move or a new parent shows as a changed value. A collider on the
// body's own object has nothing to fold and gives 0. Overflow simply wraps.
std::uint64_t BulletWorld::placementOf(const Transform& from, const Transform* stopAt) {
  std::uint64_t h = 0;
  for (const Transform* t = &from; t && t != stopAt; t = t->parent())
    h = h * 0x9E3779B97F4A7C15ull + t->version() + 1 + (reinterpret_cast<std::uintptr_t>(t) >> 4);
  return h;
}


// --- joints ---------------------------------------------------------------------

const JointRecord* BulletWorld::record(const physics::ConfigurableJoint& joint) const {
  auto& link = const_cast<physics::ConfigurableJoint&>(joint).physicsLink();
  return link.world == this ? static_cast<const JointRecord*>(link.record) : nullptr;
}

void BulletWorld::applyJointSettings(physics::ConfigurableJoint& joint) {
  auto* j = static_cast<JointRecord*>(joint.physicsLink().record);
  if (!j || joint.physicsLink().world != this) return;
  // A newly added joint is connected only by this refresh, so it comes before the settings are
  // applied.
  refreshStructure();
  joints_->applySettings(*j);
}

Vec3 BulletWorld::jointPosition(const physics::ConfigurableJoint& joint) const {
  const JointRecord* j = record(joint);
  // A joint outside this world reads as zero, which a caller cannot tell from a joint at its zero
  // position.
  return j ? joints_->position(*j) : Vec3{};
}

Vec3 BulletWorld::jointAngles(const physics::ConfigurableJoint& joint) const {
  const JointRecord* j = record(joint);
  return j ? joints_->angles(*j) : Vec3{};
}

}  // namespace openride::bullet

#include "platform/bullet/RawBulletCopy.h"

#include <cmath>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "core/math/MathUtil.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletWorld.h"
#include "platform/bullet/LeanHoldConstraint.h"

namespace openride::bullet {

namespace {

// Our contacts mix two materials by their rule; Bullet multiplies the two
// bodies' frictions. Static geometry gets 1, so a body's own friction is the
// mix of its material with the default one the ground has.
constexpr float kDefaultFriction = 0.6f;

float groundMix(const ColliderRecord& c) {
  const physics::FrictionMaterial* m = c.collider->material.get();
  if (!m) return kDefaultFriction;
  return physics::FrictionMaterial::combine(m->staticFriction, kDefaultFriction, m->frictionCombine,
                                            physics::CombineMode::Average);
}

}  // namespace

struct RawBulletCopy::Parts {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<BuiltShape> shapes;
  std::vector<std::unique_ptr<btCompoundShape>> compounds;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  /// Each body's centre-of-mass frame in its object, as in the source.
  std::vector<std::unique_ptr<btTransform>> comFrames;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<LeanHoldConstraint*> leanHolds;  // by body; owned in `joints`

  btCollisionShape* copyShape(const ColliderRecord& c) {
    shapes.push_back(buildShape(c.built, c.builtScale));
    return shapes.back().shape.get();
  }
};

RawBulletCopy::RawBulletCopy(BulletWorld& source) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  btDiscreteDynamicsWorld& from = source.dynamicsWorld();
  p.world.setGravity(from.getGravity());
  p.world.getSolverInfo() = from.getSolverInfo();

  for (const auto& c : source.colliders()) {
    if (c->body || !c->staticObject || c->isTrigger) continue;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c->shape.triangles ? c->shape.shape.get() : p.copyShape(*c));
    object->setWorldTransform(c->staticObject->getWorldTransform());
    object->setFriction(1);
    p.world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    p.statics.push_back(std::move(object));
  }

  std::unordered_map<const BodyRecord*, btRigidBody*> copyOf;
  for (const auto& b : source.bodies()) {
    if (!b->inWorld) continue;
    const btRigidBody& original = *b->rb;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->children.size()));
    float friction = kDefaultFriction;
    for (std::size_t i = 0; i < b->children.size(); ++i) {
      const ColliderRecord* c = b->children[i];
      if (!c || !c->shape.shape) continue;
      compound->addChildShape(b->compound->getChildTransform(static_cast<int>(i)), p.copyShape(*c));
      friction = groundMix(*c);
    }
    const float mass = original.getInvMass() > 0 ? 1 / original.getInvMass() : 0;
    const btVector3 inv = original.getInvInertiaDiagLocal();
    const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    info.m_startWorldTransform = original.getWorldTransform();
    auto body = std::make_unique<btRigidBody>(info);
    body->setLinearVelocity(original.getLinearVelocity());
    body->setAngularVelocity(original.getAngularVelocity());
    body->setFlags(original.getFlags());
    body->setFriction(friction);
    body->setRestitution(0);
    // Our drag divides by (1 + drag × step); Bullet's scales by (1 - damping)^step:
    // at a 0.02 s step they agree to a few parts in ten thousand.
    const physics::RigidBody& ours = *b->body;
    auto bulletDamping = [](float perSecond) { return 1 - std::pow(1 / (1 + perSecond * 0.02f), 1 / 0.02f); };
    body->setDamping(bulletDamping(ours.drag()), bulletDamping(ours.angularDamping()));
    body->setSleepingThresholds(original.getLinearSleepingThreshold(), original.getAngularSleepingThreshold());
    if (original.getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(DISABLE_DEACTIVATION);
    p.world.addRigidBody(body.get());
    body->setGravity(original.getGravity());
    copyOf[b.get()] = body.get();
    index_[b->body] = static_cast<int>(p.bodies.size());
    p.comFrames.push_back(std::make_unique<btTransform>(b->comFrame));
    p.leanHolds.push_back(nullptr);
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

  // Pairs the source keeps apart (a wheel inside its body's box).
  for (const auto& a : source.bodies()) {
    for (const auto& b : source.bodies()) {
      if (a.get() >= b.get() || !copyOf.count(a.get()) || !copyOf.count(b.get())) continue;
      bool ignored = false;
      for (const ColliderRecord* ca : a->children)
        for (const ColliderRecord* cb : b->children)
          if (ca && cb && source.isIgnoringCollision(*ca->collider, *cb->collider)) ignored = true;
      if (!ignored) continue;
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
      return btTypedConstraint::getFixedBody();
    };
    btRigidBody& a = bodyFor(original.getRigidBodyA());
    btRigidBody& b = bodyFor(original.getRigidBodyB());
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
        a, b, original.getFrameOffsetA(), original.getFrameOffsetB(),
        const_cast<btGeneric6DofSpring2Constraint&>(original).getRotationOrder());
    auto& src = const_cast<btGeneric6DofSpring2Constraint&>(original);
    *joint->getTranslationalLimitMotor() = *src.getTranslationalLimitMotor();
    for (int axis = 0; axis < 3; ++axis) *joint->getRotationalLimitMotor(axis) = *src.getRotationalLimitMotor(axis);
    for (int axis = 0; axis < 6; ++axis) joint->setParam(BT_CONSTRAINT_STOP_ERP, src.getParam(BT_CONSTRAINT_STOP_ERP, axis), axis);
    joint->setOverrideNumSolverIterations(original.getOverrideNumSolverIterations());
    p.world.addConstraint(joint.get(), !j->joint->enableCollision);
    p.joints.push_back(std::move(joint));
  }
}

RawBulletCopy::~RawBulletCopy() {
  Parts& p = *parts_;
  for (auto& j : p.joints) p.world.removeConstraint(j.get());
  for (auto& b : p.bodies) p.world.removeRigidBody(b.get());
  for (auto& s : p.statics) p.world.removeCollisionObject(s.get());
}

void RawBulletCopy::step(float dt) { parts_->world.stepSimulation(dt, 0, dt); }

int RawBulletCopy::indexOf(const physics::RigidBody& body) const {
  auto it = index_.find(&body);
  return it == index_.end() ? -1 : it->second;
}

std::size_t RawBulletCopy::bodyCount() const { return parts_->bodies.size(); }

Vec3 RawBulletCopy::position(int body) const {
  const Parts& p = *parts_;
  return toVec3((p.bodies[body]->getWorldTransform() * p.comFrames[body]->inverse()).getOrigin());
}

Quat RawBulletCopy::rotation(int body) const {
  const Parts& p = *parts_;
  return toQuat((p.bodies[body]->getWorldTransform() * p.comFrames[body]->inverse()).getRotation());
}

Vec3 RawBulletCopy::velocity(int body) const { return toVec3(parts_->bodies[body]->getLinearVelocity()); }

void RawBulletCopy::setVelocity(int body, const Vec3& v) { parts_->bodies[body]->setLinearVelocity(toBt(v)); }

void RawBulletCopy::addForce(int body, const Vec3& force) { parts_->bodies[body]->applyCentralForce(toBt(force)); }

void RawBulletCopy::addTorque(int body, const Vec3& torque) { parts_->bodies[body]->applyTorque(toBt(torque)); }

void RawBulletCopy::holdLean(int body, float degrees) {
  if (LeanHoldConstraint* hold = parts_->leanHolds[body]) hold->setTarget(degrees * math::kDeg2Rad);
}

}  // namespace openride::bullet

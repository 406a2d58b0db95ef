// Ray casts.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "core/scene/SceneObject.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletWorld.h"

namespace openride::bullet {

namespace {

// Longest ray Bullet is asked to trace (metres): "infinite" ground probes stay precise.
constexpr float kLongestRay = 100000.0f;

class ClosestColliderCallback : public btCollisionWorld::RayResultCallback {
 public:
  ClosestColliderCallback(const btVector3& from, unsigned mask, physics::TriggerQuery triggers)
      : from_(from), mask_(mask), triggers_(triggers) {}

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* c = colliderOf(r.m_collisionObject, child);
    if (!c) return m_closestHitFraction;
    const int layer = c->collider->object().layer();
    if (layer < 0 || layer > 31 || !(mask_ & (1u << layer))) return m_closestHitFraction;
    if (c->isTrigger && triggers_ == physics::TriggerQuery::Ignore) return m_closestHitFraction;
    if (startsInside(*c, *r.m_collisionObject)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  ColliderRecord* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  // A ray that starts inside a collider (a wheel probing down from its own centre) passes out of it.
  bool startsInside(const ColliderRecord& c, const btCollisionObject& object) const {
    if (!c.shape.shape) return false;
    btTransform shapeWorld = object.getWorldTransform();
    if (c.body && c.childIndex >= 0 && c.childIndex < c.body->compound->getNumChildShapes())
      shapeWorld = shapeWorld * c.body->compound->getChildTransform(c.childIndex);
    return shapeContains(*c.shape.shape, shapeWorld.inverse() * from_);
  }

  btVector3 from_;
  unsigned mask_;
  physics::TriggerQuery triggers_;
};

// Closest solid thing a moving body's sweep touches, other than the body itself.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const btVector3& from, const btVector3& to, const BodyRecord& self, const BulletWorld& world)
      : ClosestConvexResultCallback(from, to), self_(self), world_(world) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self_.rb.get() && ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRecord* other = colliderOf(r.m_hitCollisionObject, child);
    if (!other || other->isTrigger) return m_closestHitFraction;
    for (const ColliderRecord* mine : self_.children) {
      if (mine && !mine->isTrigger && !world_.isIgnoringCollision(*mine->collider, *other->collider))
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    return m_closestHitFraction;
  }

 private:
  const BodyRecord& self_;
  const BulletWorld& world_;
};

}  // namespace

void BulletWorld::sweepFastBodies() {
  for (BodyRecord* b : byDepth_) {
    physics::RigidBody& body = *b->body;
    if (body.collisionDetection() != physics::CollisionDetection::Continuous || body.kinematic() ||
        !b->inWorld || b->children.empty())
      continue;
    btRigidBody& rb = *b->rb;
    const btVector3 to = rb.getCenterOfMassPosition();
    const btVector3 motion = to - b->lastCenter;
    btVector3 center;
    btScalar radius;
    b->compound->getBoundingSphere(center, radius);
    // Slower than half its size per step, the ordinary contacts catch it.
    if (motion.length2() < radius * radius * 0.25f) continue;
    btSphereShape probe(radius * 0.5f);
    btTransform start = rb.getWorldTransform(), end = start;
    start.setOrigin(b->lastCenter);
    SweepCallback hit(b->lastCenter, to, *b, *this);
    world_->convexSweepTest(&probe, start, end, hit);
    if (!hit.hasHit()) continue;
    btTransform clamped = rb.getWorldTransform();
    clamped.setOrigin(b->lastCenter + motion * hit.m_closestHitFraction);
    rb.setCenterOfMassTransform(clamped);
    rb.setInterpolationWorldTransform(clamped);
  }
}

bool BulletWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                          physics::TriggerQuery triggers, physics::RaycastHit& hit) {
  const Vec3 dir = direction.normalized();
  if (dir == Vec3{} || !(maxDistance > 0)) return false;
  refreshStructure();
  const float length = std::min(maxDistance, kLongestRay);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * length);
  ClosestColliderCallback callback(from, layerMask, triggers);
  // Bullet's default cast against convex shapes loses centimetres far from a
  // big box's centre (the track's ground is a box hundreds of metres long);
  // the GJK cast stays exact there.
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world_->rayTest(from, to, callback);
  if (!callback.hit) return false;
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  Vec3 n = toVec3(callback.normal).normalized();
  if (Vec3::dot(n, dir) > 0) n = -n;  // triangles report either side
  hit.normal = n;
  hit.collider = Ref<Collider>(callback.hit->collider);
  hit.rigidBody = callback.hit->body ? Ref<physics::RigidBody>(callback.hit->body->body) : Ref<physics::RigidBody>();
  return true;
}

}  // namespace openride::bullet

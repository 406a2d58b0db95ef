// Ray casts.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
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
    if (!originOutsideHit && startsInside(*c, *r.m_collisionObject)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  ColliderRecord* hit = nullptr;
  btVector3 normal{0, 0, 0};
  /// The result being added is known to come from outside its shape (the closed-form tests give no other).
  bool originOutsideHit = false;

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

// Exact ray tests against the primitives the probes meet: a box or a sphere,
// solved in closed form. Bullet's iterative casts lose centimetres far from
// the centre of a box hundreds of metres long unless run in their slower exact
// mode; these need neither. Rays that start inside give no hit, as the caller
// would refuse it anyway. `fraction` is along from -> to.
bool rayBox(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btTransform inverse = pose.inverse();
  const btVector3 a = inverse * from;
  const btVector3 d = inverse * to - a;
  btScalar enter = 0, leave = 1;
  int face = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      face = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (face < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[face] = d[face] > 0 ? -1 : 1;
  fraction = enter;
  normal = pose.getBasis() * n;
  return true;
}

bool raySphere(const btSphereShape& sphere, const btTransform& pose, const btVector3& from, const btVector3& to,
               btScalar& fraction, btVector3& normal) {
  const btScalar r = sphere.getRadius();
  const btVector3 m = from - pose.getOrigin();
  const btVector3 d = to - from;
  const btScalar c = m.dot(m) - r * r;
  if (c <= 0) return false;  // starts inside
  const btScalar a = d.dot(d), b = m.dot(d);
  if (b >= 0 || a <= 0) return false;  // heading away
  const btScalar disc = b * b - a * c;
  if (disc < 0) return false;
  const btScalar t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > 1) return false;
  fraction = t;
  normal = (m + d * t).normalized();
  return true;
}

bool isPrimitive(const btCollisionShape& shape) {
  return shape.getShapeType() == BOX_SHAPE_PROXYTYPE || shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

/// Candidates from the broadphase, each tested in closed form where it is made
/// of boxes and spheres, and by Bullet (exact mode) otherwise.
class ExactRayCandidates : public btBroadphaseRayCallback {
 public:
  ExactRayCandidates(const btVector3& from, const btVector3& to, ClosestColliderCallback& result)
      : from_(from), to_(to), result_(result) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result_.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape& shape = *object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape.isCompound()) {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!isPrimitive(*compound.getChildShape(i))) return bulletTest(*object);
      for (int i = 0; i < compound.getNumChildShapes(); ++i)
        primitive(*object, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
    } else if (isPrimitive(shape)) {
      primitive(*object, shape, pose, -1);
    } else {
      bulletTest(*object);
    }
    return true;
  }

 private:
  void primitive(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose, int child) {
    btScalar fraction = 1;
    btVector3 normal;
    const bool hit = shape.getShapeType() == BOX_SHAPE_PROXYTYPE
                         ? rayBox(static_cast<const btBoxShape&>(shape), pose, from_, to_, fraction, normal)
                         : raySphere(static_cast<const btSphereShape&>(shape), pose, from_, to_, fraction, normal);
    if (!hit || fraction >= result_.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult r(&object, child >= 0 ? &info : nullptr, normal, fraction);
    result_.originOutsideHit = true;
    result_.addSingleResult(r, true);
    result_.originOutsideHit = false;
  }

  bool bulletTest(btCollisionObject& object) {
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    from.setOrigin(from_);
    to.setOrigin(to_);
    btCollisionWorld::rayTestSingle(from, to, &object, object.getCollisionShape(), object.getWorldTransform(), result_);
    return true;
  }

  btVector3 from_, to_;
  ClosestColliderCallback& result_;
};

/// Hands each leaf a tree walk reaches to the ray's candidates.
class LeavesToCandidates : public btDbvt::ICollide {
 public:
  explicit LeavesToCandidates(ExactRayCandidates& candidates) : candidates_(candidates) {}
  void Process(const btDbvtNode* leaf) override { candidates_.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  ExactRayCandidates& candidates_;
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
  // Boxes and spheres are cast in closed form; other convex shapes in
  // Bullet's exact (GJK) mode, which its default cast is not far from a big
  // box's centre.
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  ExactRayCandidates candidates(from, to, callback);
  // The broadphase's own ray walk allocates and clears a fresh stack for each
  // of its two trees at every call, which costs more than a probe's whole
  // walk; the same walk over the same trees runs here on a stack kept for it.
  LeavesToCandidates leaves(candidates);
  const btVector3 noMargin(0, 0, 0);
  for (const btDbvt& tree : broadphase_->m_sets) {
    tree.rayTestInternal(tree.m_root, from, to, candidates.m_rayDirectionInverse, candidates.m_signs,
                         candidates.m_lambda_max, noMargin, noMargin, rayStack_, leaves);
  }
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

// Ignored collider pairs, told to Bullet where it can act on them: two
// collision objects whose every collider pair is ignored (a wheel inside its
// body's box) are skipped before their narrowphase, as jointed bodies are,
// instead of having their contacts found and then thrown away every step.
// Partly ignored objects (a compound some of whose children may touch) keep
// their narrowphase, and filterContacts drops the ignored points.
#include <unordered_map>

#include "platform/bullet/BulletWorld.h"

namespace openride::bullet {

namespace {

btCollisionObject* objectOf(const ColliderRecord& c) {
  if (c.staticObject) return c.staticObject.get();
  return c.body && c.body->inWorld ? c.body->rb.get() : nullptr;
}

/// The colliders that make up a collision object's shape, as the records name them.
template <class Each>
void forEachCollider(const ColliderRecord& c, Each each) {
  if (!c.body) {
    each(c);
    return;
  }
  for (const ColliderRecord* child : c.body->children)
    if (child) each(*child);
}

}  // namespace

bool BulletWorld::everyPairIgnored(const ColliderRecord& a, const ColliderRecord& b) const {
  bool all = true;
  forEachCollider(a, [&](const ColliderRecord& x) {
    forEachCollider(b, [&](const ColliderRecord& y) {
      all = all && x.hasIgnores && y.hasIgnores && ignoring(x, y);
    });
  });
  return all;
}

void BulletWorld::refreshIgnoredObjects() {
  for (auto [a, b] : ignoredObjects_) {
    a->setIgnoreCollisionCheck(b, false);
    b->setIgnoreCollisionCheck(a, false);
  }
  ignoredObjects_.clear();
  ignoredObjectsDirty_ = false;
  if (ignoredPairs_.empty()) return;
  std::unordered_map<std::uint64_t, const ColliderRecord*> named;
  for (const auto& c : colliders_)
    if (c->hasIgnores) named[c->collider->instanceId()] = c.get();
  btOverlappingPairCache& cache = *broadphase_->getOverlappingPairCache();
  for (const auto& [x, y] : ignoredPairs_) {
    auto a = named.find(x), b = named.find(y);
    if (a == named.end() || b == named.end()) continue;
    btCollisionObject* oa = objectOf(*a->second);
    btCollisionObject* ob = objectOf(*b->second);
    if (!oa || !ob || oa == ob || !oa->checkCollideWith(ob)) continue;  // one object, or skipped already
    if (!everyPairIgnored(*a->second, *b->second)) continue;
    oa->setIgnoreCollisionCheck(ob, true);
    ob->setIgnoreCollisionCheck(oa, true);
    ignoredObjects_.emplace_back(oa, ob);
    // A pair Bullet no longer visits must not keep the contacts it had.
    if (oa->getBroadphaseHandle() && ob->getBroadphaseHandle()) {
      if (btBroadphasePair* pair = cache.findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
        cache.cleanOverlappingPair(*pair, dispatcher_.get());
    }
  }
}

void BulletWorld::forgetIgnoredObject(const btCollisionObject* object) {
  for (std::size_t i = ignoredObjects_.size(); i-- > 0;) {
    auto [a, b] = ignoredObjects_[i];
    if (a != object && b != object) continue;
    a->setIgnoreCollisionCheck(b, false);
    b->setIgnoreCollisionCheck(a, false);
    ignoredObjects_[i] = ignoredObjects_.back();
    ignoredObjects_.pop_back();
    ignoredObjectsDirty_ = true;
  }
}

}  // namespace openride::bullet

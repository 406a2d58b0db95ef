/*
 * Collects the contact points of a step, groups them into pairs of colliders and calls begin, stay
 * and end callbacks on the components of both sides. observe() fills a flat list, and finishStep()
 * sorts it into pairs and merges these with the pairs of the step before. The record pointers in
 * the list are followed only while the pairs are built. A pair outlives its step, so it holds Ref
 * handles, which are tested again before each delivery.
 */
#include "platform/bullet/ContactTracker.h"

#include <algorithm>

#include "core/physics/Collider.h"
#include "platform/bullet/BodyRecord.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/ColliderRecord.h"

namespace openride::bullet {

namespace {

// The first id fills the high half, so ids 2 and 5 give 0x0000000200000005. Callers pass the
// smaller id first, which gives a pair one key whichever way round it was seen.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }

template <class Call>
void forEachRunning(SceneObject& object, Call&& call) {
  // Callbacks may add components; those wait for the next event.
  const std::size_t n = object.components().size();
  for (std::size_t i = 0; i < n; ++i) {
    // Looked up afresh on each turn, because a callback that adds a component may move the list's
    // storage.
    Component* c = object.components()[i].get();
    if (!c->destroyRequested() && c->isLive()) call(*c);
  }
}

}  // namespace

void ContactTracker::observe(ColliderRecord& a, ColliderRecord& b, const btVector3& point,
                             const btVector3& normalTowardA, float distance, const btVector3& relativeVelocity,
                             bool trigger) {
  if (a.id < b.id) {
    observations_.push_back({pairKey(a.id, b.id), &a, &b, point, normalTowardA, relativeVelocity, distance, trigger});
  } else {
    // Swapping the sides flips both vectors, so the normal still points toward the stored a and
    // the velocity is still b's minus a's.
    observations_.push_back(
        {pairKey(b.id, a.id), &b, &a, point, -normalTowardA, -relativeVelocity, distance, trigger});
  }
}

void ContactTracker::buildCurrent() {
  // Brings a pair's points together, even from several manifolds, and gives the key order that the
  // merge in finishStep() depends on.
  std::sort(observations_.begin(), observations_.end(),
            [](const Observation& x, const Observation& y) { return x.key < y.key; });
  current_.clear();
  pointsA_.clear();
  pointsB_.clear();
  auto sideOf = [](ColliderRecord& r) {
    Side s;
    s.collider = Ref<Collider>(r.collider);
    // Static geometry leaves both body handles null.
    if (r.body) {
      s.body = Ref<physics::RigidBody>(r.body->body);
      s.bodyObject = Ref<SceneObject>(&r.body->body->object());
    }
    return s;
  };
  for (std::size_t i = 0; i < observations_.size();) {
    const Observation& first = observations_[i];
    Pair p;
    p.key = first.key;
    p.a = sideOf(*first.a);
    p.b = sideOf(*first.b);
    p.trigger = first.trigger;
    p.relativeVelocity = toVec3(first.relativeVelocity);
    // Kept as an index, since the pools may reallocate while later pairs are added.
    p.firstPoint = pointsA_.size();
    for (; i < observations_.size() && observations_[i].key == p.key; ++i) {
      const Observation& o = observations_[i];
      pointsA_.push_back({toVec3(o.point), toVec3(o.normal), o.distance});
      pointsB_.push_back({toVec3(o.point), toVec3(-o.normal), o.distance});
    }
    p.pointCount = pointsA_.size() - p.firstPoint;
    current_.push_back(p);
  }
}

void ContactTracker::finishStep() {
  buildCurrent();
  // Both lists are sorted by key: one merge finds what began, stayed and ended.
  std::size_t i = 0, j = 0;
  // With current keys 3, 7 and previous keys 3, 5 this delivers stay for 3, end for 5 and begin
  // for 7.
  while (i < current_.size() || j < previous_.size()) {
    if (j >= previous_.size() || (i < current_.size() && current_[i].key < previous_[j].key)) {
      deliver(current_[i++], Phase::Begin, true);
    } else if (i >= current_.size() || previous_[j].key < current_[i].key) {
      deliver(previous_[j++], Phase::End, false);
    } else {
      // A trigger flag flipped while touching: end the old kind of touch, begin the new.
      if (current_[i].trigger != previous_[j].trigger) {
        deliver(previous_[j], Phase::End, false);
        deliver(current_[i], Phase::Begin, true);
      } else {
        deliver(current_[i], Phase::Stay, true);
      }
      ++i;
      ++j;
    }
  }
  // This step's pairs become the ones to compare with; the other list keeps its memory and is
  // emptied by the next buildCurrent().
  std::swap(current_, previous_);
}

void ContactTracker::clear() {
  observations_.clear();
  current_.clear();
  previous_.clear();
}

void ContactTracker::deliver(const Pair& pair, Phase phase, bool fromCurrent) {
  if (pair.trigger && phase == Phase::Stay) return;
  deliverSide(pair.a, pair.b, pair, phase, true, fromCurrent);
  deliverSide(pair.b, pair.a, pair, phase, false, fromCurrent);
}

void ContactTracker::deliverSide(const Side& self, const Side& other, const Pair& pair, Phase phase, bool sideA,
                                 bool fromCurrent) {
  Collider* me = self.collider.get();
  Collider* them = other.collider.get();
  // With either collider gone, neither side hears of the event.
  if (!me || !them) return;
  SceneObject* bodyObject = self.bodyObject.get();
  // A collider on the body's own object would otherwise get each call twice.
  if (bodyObject == &me->object()) bodyObject = nullptr;

  if (pair.trigger) {
    auto call = [&](Component& c) {
      if (phase == Phase::Begin) c.onTriggerBegin(*them);
      else c.onTriggerEnd(*them);
    };
    forEachRunning(me->object(), call);
    if (bodyObject) forEachRunning(*bodyObject, call);
    return;
  }

  Contact contact;
  contact.thisCollider = me;
  contact.collider = them;
  contact.thisRigidBody = self.body.get();
  contact.rigidBody = other.body.get();
  contact.otherObject = &them->object();
  contact.relativeVelocity = sideA ? pair.relativeVelocity : -pair.relativeVelocity;
  // An ended pair has no points: its range refers to pools that have been refilled since. For the
  // others the span lasts only until the next step rebuilds the pools.
  if (fromCurrent && phase != Phase::End) {
    const auto& pool = sideA ? pointsA_ : pointsB_;
    contact.points = std::span<const ContactPoint>(pool.data() + pair.firstPoint, pair.pointCount);
  }
  auto call = [&](Component& c) {
    switch (phase) {
      case Phase::Begin: c.onContactBegin(contact); break;
      case Phase::Stay: c.onContactStay(contact); break;
      case Phase::End: c.onContactEnd(contact); break;
    }
  };
  forEachRunning(me->object(), call);
  if (bodyObject) forEachRunning(*bodyObject, call);
}

}  // namespace openride::bullet

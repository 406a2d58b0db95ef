#pragma once
// Turns the contacts of each step into begin, stay and end events per pair of
// colliders (and trigger begin and end), and delivers them to the components of
// both objects. Buffers are kept between steps, so a step allocates nothing
// once the world has warmed up.
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>

#include "core/physics/Contact.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::bullet {

struct ColliderRecord;

class ContactTracker {
 public:
  /// Points closer than this (metres) count as touching.
  static constexpr float kTouchDistance = 0.01f;

  void beginStep() { observations_.clear(); }
  /// One contact point between `a` and `b`: `normalTowardA` points from b's surface to a's,
  /// `relativeVelocity` is b's velocity minus a's.
  void observe(ColliderRecord& a, ColliderRecord& b, const btVector3& point, const btVector3& normalTowardA,
               float distance, const btVector3& relativeVelocity, bool trigger);
  /// Compares with the previous step and delivers the events.
  void finishStep();
  /// Forgets every pair (the world is going away).
  void clear();

 private:
  struct Observation {
    std::uint64_t key;
    ColliderRecord* a;
    ColliderRecord* b;
    btVector3 point, normal, relativeVelocity;
    float distance;
    bool trigger;
  };
  struct Side {
    Ref<Collider> collider;
    Ref<physics::RigidBody> body;
    Ref<SceneObject> bodyObject;
  };
  struct Pair {
    std::uint64_t key = 0;
    Side a, b;
    bool trigger = false;
    Vec3 relativeVelocity{};  // b minus a
    std::size_t firstPoint = 0, pointCount = 0;
  };
  enum class Phase { Begin, Stay, End };

  void buildCurrent();
  void deliver(const Pair& pair, Phase phase, bool fromCurrent);
  void deliverSide(const Side& self, const Side& other, const Pair& pair, Phase phase, bool sideA,
                   bool fromCurrent);

  std::vector<Observation> observations_;
  std::vector<Pair> current_, previous_;
  std::vector<ContactPoint> pointsA_, pointsB_;
};

}  // namespace openride::bullet

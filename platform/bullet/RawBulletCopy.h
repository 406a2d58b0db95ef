#pragma once
// A world on Bullet alone holding a copy of one of ours: the same bodies
// (shapes, masses, inertia, poses, velocities, drag, grip), the same joints
// (frames, limits, springs) and the same held leans, stepped by Bullet with
// nothing of our layer in between. Benchmarks measure our layer and the game
// against it, on the very model they run.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/RigidBody.h"

namespace openride::bullet {

class BulletWorld;

class RawBulletCopy {
 public:
  /// Copies `source` as it stands now; the copy then lives on its own.
  explicit RawBulletCopy(BulletWorld& source);
  ~RawBulletCopy();
  RawBulletCopy(const RawBulletCopy&) = delete;
  RawBulletCopy& operator=(const RawBulletCopy&) = delete;

  void step(float dt);

  /// The copy of a body of the source, or -1.
  int indexOf(const physics::RigidBody& body) const;
  std::size_t bodyCount() const;

  // In our terms: the pose of the body's object, world velocities, world forces.
  Vec3 position(int body) const;
  Quat rotation(int body) const;
  Vec3 velocity(int body) const;
  void setVelocity(int body, const Vec3& v);
  void addForce(int body, const Vec3& force);
  void addTorque(int body, const Vec3& torque);
  /// Moves the target of the body's held lean (it had one in the source), degrees.
  void holdLean(int body, float degrees);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unordered_map<const physics::RigidBody*, int> index_;
};

}  // namespace openride::bullet

#pragma once
// A world on Bullet alone holding a copy of one of ours: the same bodies
// (shapes, masses, inertia, poses, velocities, drag, grip), the same joints
// (frames, limits, springs), the same held leans and the same tyres, stepped
// by Bullet with nothing of our layer in between. Benchmarks measure our
// layer and the game against it, on the very model they run.
//
// A tyre (a body whose collider grips only along the way it rolls) is done
// the way a program on Bullet alone would do it: between finding contacts and
// solving them, the friction rows of the tyre's manifold points are aimed
// along its rolling direction; after the solve, the same points' impulses
// tell what the tyre pressed on the ground, and where.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/physics/ConfigurableJoint.h"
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
  /// The copy of a joint of the source, or -1.
  int indexOf(const physics::ConfigurableJoint& joint) const;
  std::size_t bodyCount() const;

  // In our terms: the pose of the body's object, world velocities, world forces.
  Vec3 position(int body) const;
  Quat rotation(int body) const;
  /// Turns the body's object about its origin, and the bodies under it in the
  /// source's hierarchy with it, as a rotation set on a transform carries its children.
  void setRotation(int body, const Quat& rotation);
  Vec3 velocity(int body) const;
  void setVelocity(int body, const Vec3& v);
  Vec3 angularVelocity(int body) const;
  void setAngularVelocity(int body, const Vec3& w);
  Vec3 pointVelocity(int body, const Vec3& worldPoint) const;
  void addForce(int body, const Vec3& force);
  void addForceAt(int body, const Vec3& force, const Vec3& worldPoint);
  void addTorque(int body, const Vec3& torque);
  /// Moves the target of the body's held lean (it had one in the source), degrees.
  void holdLean(int body, float degrees);
  /// The body's friction against the ground (its material mixed with the ground's).
  float friction(int body) const;

  /// Turns the joint's frame on its connected body to `rotation` (in that body's
  /// object frame) from the way it was configured: steering a wheel on its fork.
  void aimJoint(int joint, const Quat& rotation);

  /// What a tyre pressed on the ground in the last step.
  struct TyreContact {
    bool touching = false;
    Vec3 point;   // on the ground (m)
    Vec3 normal;  // out of the ground
    float load = 0;  // normal force (N)
  };
  /// The last step's contact of a tyre body; untouched for any other body.
  const TyreContact& tyreContact(int body) const;

  /// The nearest surface a ray meets, by Bullet's own ray test in its exact
  /// mode. Rays pass through what ours do: colliders on the layer that
  /// raycasts ignore (a bike's own bodies), and triggers, which are not copied.
  struct RayHit {
    bool hit = false;
    float distance = 0;
    Vec3 point;
    Vec3 normal;
  };
  RayHit ray(const Vec3& from, const Vec3& direction, float length) const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::unordered_map<const physics::RigidBody*, int> index_;
  std::unordered_map<const physics::ConfigurableJoint*, int> jointIndex_;
};

}  // namespace openride::bullet

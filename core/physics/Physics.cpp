/*
 * Forwards scene-wide queries and rules to the current engine's physics world, which is looked up
 * anew on each call. The raycast overloads funnel into the first one, which alone talks to the
 * world.
 */
#include "core/physics/Physics.h"

#include "core/physics/PhysicsWorld.h"
#include "core/scene/Engine.h"

namespace openride::physics {

PhysicsWorld* Physics::world() {
  return Engine::hasCurrent() ? Engine::current().service<PhysicsWorld>() : nullptr;
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      unsigned layerMask, TriggerQuery triggers) {
  PhysicsWorld* w = world();
  // With no world, hit keeps whatever the caller had in it.
  return w && w->raycast(origin, direction, maxDistance, layerMask, triggers, hit);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                      RaycastHit& hit, TriggerQuery triggers) {
  return raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask) {
  RaycastHit hit;
  return raycast(origin, direction, maxDistance, hit, layerMask);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsWorld* w = world()) w->ignoreCollision(a, b, ignore);
}

bool Physics::isIgnoringCollision(const Collider& a, const Collider& b) {
  PhysicsWorld* w = world();
  return w && w->isIgnoringCollision(a, b);
}

Vec3 Physics::gravity() {
  PhysicsWorld* w = world();
  // The fallback is a constant: a value given to setGravity without a world is not kept, so this
  // still reads -9.81.
  return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(const Vec3& g) {
  if (PhysicsWorld* w = world()) w->setGravity(g);
}

}  // namespace openride::physics

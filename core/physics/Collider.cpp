/*
 * Registers a collider with the current engine's physics world on enable and takes it out on
 * disable or destruction. A non-null link_.world marks it as registered, which guards against
 * adding it twice.
 */
#include "core/physics/Collider.h"

#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"

namespace openride {

// The derived collider is already destroyed at this point, so removeCollider() must not call
// shape().
Collider::~Collider() {
  if (link_.world) link_.world->removeCollider(*this);
}

physics::RigidBody* Collider::attachedRigidBody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (auto* body = t->object().component<physics::RigidBody>()) {
      // A body that is not live is passed over, and the search goes on to the ancestors.
      if (body->isLive()) return body;
    }
  }
  return nullptr;
}

float Collider::pressingForce() const {
  return link_.world ? link_.world->pressingForce(*this) : 0.0f;
}

void Collider::onEnable() {
  if (link_.world || !Engine::hasCurrent()) return;
  if (auto* world = Engine::current().service<physics::PhysicsWorld>()) world->addCollider(*this);
}

void Collider::onDisable() {
  if (link_.world) link_.world->removeCollider(*this);
}

physics::ColliderShape Collider::commonShape(physics::ShapeKind kind) const {
  physics::ColliderShape s;
  s.kind = kind;
  s.isTrigger = isTrigger;
  return s;
}

}  // namespace openride

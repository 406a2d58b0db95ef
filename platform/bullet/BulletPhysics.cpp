/*
 * Ties a Bullet world to the engine: construction publishes it as a service, hooks its step, then
 * adds live bodies, colliders and joints, while destruction removes the hook before detaching
 * everything, so the engine no longer steps a world being taken apart.
 */
#include "platform/bullet/BulletPhysics.h"

#include "core/physics/Collider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/RigidBody.h"

namespace openride::bullet {

std::unique_ptr<BulletPhysics> BulletPhysics::install(Engine& engine) {
  return std::unique_ptr<BulletPhysics>(new BulletPhysics(engine));
}

BulletPhysics::BulletPhysics(Engine& engine) : engine_(engine), world_(std::make_unique<BulletWorld>()) {
  engine_.setService<physics::PhysicsWorld>(world_.get());
  hook_ = engine_.addHook(Stage::PhysicsStep, [this](float dt) { world_->step(dt); });
  // Objects made before the physics was installed join now.
  for (auto* body : engine_.findAll<physics::RigidBody>())
    if (body->isLive()) world_->addBody(*body);
  for (auto* collider : engine_.findAll<Collider>())
    if (collider->isLive()) world_->addCollider(*collider);
  for (auto* joint : engine_.findAll<physics::ConfigurableJoint>())
    if (joint->isLive()) world_->addJoint(*joint);
}

BulletPhysics::~BulletPhysics() {
  engine_.removeHook(hook_);
  // The service is cleared only while it still names this world, so one set since then is kept.
  if (engine_.service<physics::PhysicsWorld>() == world_.get()) engine_.setService<physics::PhysicsWorld>(nullptr);
  world_->detachAll();
}

}  // namespace openride::bullet

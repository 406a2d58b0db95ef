#pragma once
// Installs Bullet as the engine's physics: the world as the PhysicsWorld
// service and its step in Stage::PhysicsStep. Keep the returned owner alive
// while the engine runs and destroy it before the engine.
//   Engine engine;
//   auto physics = bullet::BulletPhysics::install(engine);
#include <memory>

#include "core/scene/Engine.h"
#include "platform/bullet/BulletWorld.h"

namespace openride::bullet {

class BulletPhysics {
 public:
  static std::unique_ptr<BulletPhysics> install(Engine& engine);
  ~BulletPhysics();
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  BulletWorld& world() { return *world_; }

 private:
  explicit BulletPhysics(Engine& engine);

  Engine& engine_;
  std::unique_ptr<BulletWorld> world_;
  Engine::HookId hook_ = 0;
};

}  // namespace openride::bullet

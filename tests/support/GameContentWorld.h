#pragma once
// The game's own content on an engine, as the game runs it without a window:
// every component type the scenes name (the networking transport too),
// preferences in memory, Bullet physics, the headless platform and the scene
// list of content/. A test fixture inherits it beside its ::testing::Test and
// links the Bullet, ENet and headless platforms itself.
#include <memory>

#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/enet/EnetTransport.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::test {

class GameContentWorld {
 protected:
  /// Once per test suite (registering twice is harmless).
  static void registerContentTypes() {
    registerGameComponents();
    registerComponent<enet::EnetTransport>();
  }

  GameContentWorld() {
    prefs::Preferences::install(nullptr);
    Content::setRoot("content");
    physicsWorld = bullet::BulletPhysics::install(engine);
    platform = installHeadless(engine);
    sceneListRegistered = registerSceneList(engine, "content");
  }

  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physicsWorld;  // before the engine goes
  std::unique_ptr<HeadlessPlatform> platform;
  /// content/scenes/list.json was read: assert it in SetUp.
  bool sceneListRegistered = false;
};

}  // namespace openride::test

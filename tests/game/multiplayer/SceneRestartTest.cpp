// The scene restart: the active scene is built again from its file's
// builder; the services' guard restarts only while the services were never
// initialised (checked against the real services server on loopback).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "core/services/CloudServices.h"
#include "game/multiplayer/SceneRestartManager.h"
#include "platform/httplib/HttpServicesBackend.h"
#include "tests/services/ServerProcess.h"

namespace openride::multiplayer::test {
namespace {

// Counts how often a scene's builder runs, to tell whether a restart took place. RestartWorld
// loads "Sala" once, so builds starts at 1 and a restart adds one; the tests ask for a restart,
// then run two frames before they read the count. The second test takes one engine through three
// states in order: no services, services not initialised, services initialised. The log text held
// here is its second sign of a restart.
constexpr const char* kRestartLine = "ServicesInitializationException caught. Restarting scene...";

/// An engine with one scene, "Sala", that counts its builds and holds a SceneRestartManager.
struct RestartWorld {
  Engine engine;
  int builds = 0;

  RestartWorld() {
    engine.makeCurrent();
    engine.scenes().add("Vazia", [](Scene&) { return true; });
    // The builder captures this, so a RestartWorld must stay at the address where it was made.
    engine.scenes().add("Sala", [this](Scene& scene) {
      ++builds;
      scene.createObject("Restarter").addComponent<SceneRestartManager>();
      return true;
    });
    EXPECT_TRUE(engine.scenes().loadNow("Sala").ok());
  }
  // Looked up again on each call, because a restart replaces the component and leaves earlier
  // references stale. The scene must already be loaded, since the result is dereferenced at once.
  SceneRestartManager& restarter() { return *engine.findFirst<SceneRestartManager>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60);
  }
};

TEST(SceneRestart, RestartSceneBuildsTheActiveSceneAgainFromTheSceneBinding) {
  RestartWorld world;
  world.frames(1);
  SceneRestartManager* before = &world.restarter();
  ASSERT_TRUE(before->callOperation("RestartScene").ok());
  world.frames(2);
  EXPECT_EQ(world.builds, 2);
  EXPECT_EQ(SceneManager::activeSceneName(), "Sala");
  EXPECT_EQ(world.engine.findAll<SceneRestartManager>().size(), 1u) << "the old scene's objects are gone";
}

TEST(SceneRestart, TheServicesGuardRestartsOnlyWhileTheServicesWereNeverInitialised) {
  services::testing::ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  services::HttpServicesSettings settings;
  settings.port = server.httpPort();
  services::HttpServicesBackend backend(settings);
  services::CloudServices cloud(backend);

  // Declared after cloud, so it is destroyed first and the engine does not outlive the services it
  // was given a pointer to.
  RestartWorld world;
  world.frames(1);
  struct Case {
    const char* situation;
    services::CloudServices* services;
    int buildsAfter;
  };
  // Without the services at all, then with them before and after initialise().
  const Case before[] = {{"no services", nullptr, 2}, {"services not initialised", &cloud, 3}};
  for (const Case& c : before) {
    world.engine.setService<services::CloudServices>(c.services);
    // A new capture for each case, so the second case cannot pass on the line logged by the first.
    log::Capture log;
    world.restarter().CreateRelayWithSceneRestart(true, true);
    world.frames(2);
    EXPECT_EQ(world.builds, c.buildsAfter) << c.situation;
    EXPECT_TRUE(log.contains(kRestartLine, log::Level::Error)) << c.situation;
  }

  auto initialised = cloud.initialise();
  // Frames keep running during the wait, and the deadline turns a server that does not answer into
  // a failed assertion instead of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!initialised.done() && std::chrono::steady_clock::now() < deadline) {
    world.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(initialised.done() && initialised.result().ok());
  // The count is 3 by now; comparing with it ties the check to the one call that follows.
  const int builds = world.builds;
  log::Capture log;
  world.restarter().CreateRelayWithSceneRestart(false, false);
  world.frames(2);
  EXPECT_EQ(world.builds, builds) << "initialised services restarted the scene";
  EXPECT_FALSE(log.contains(kRestartLine));
  world.engine.setService<services::CloudServices>(nullptr);
}

}  // namespace
}  // namespace openride::multiplayer::test

/*
 * Reloads the active scene by name, either on request through the "RestartScene" operation or
 * after finding the cloud services unready.
 */
#include "game/multiplayer/SceneRestartManager.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "core/services/CloudServices.h"

namespace openride::multiplayer {

void SceneRestartManager::onCreate() { defineOperation("RestartScene", &SceneRestartManager::RestartScene); }

void SceneRestartManager::RestartScene() {
  const std::string scene = SceneManager::activeSceneName();
  // A failed load is only logged, and the player stays in the current scene.
  if (Result<Done> loaded = SceneManager::load(scene); !loaded) {
    log::error("cannot restart the scene \"", scene, "\": ", loaded.message());
  }
}

void SceneRestartManager::CreateRelayWithSceneRestart(bool, bool) {
  // Reaching the sign-in fails only while the services are not initialised.
  const auto* cloud = object().scene().engine().service<services::CloudServices>();
  // An absent service counts as not initialised, so a null pointer also leads to the restart.
  if (cloud && cloud->initialised()) return;
  log::error("ServicesInitializationException caught. Restarting scene...");
  RestartScene();
}

}  // namespace openride::multiplayer

#pragma once
// Reloads the scene the player is in: a way out of a room whose services
// never came up, by starting the scene (and its boot sign-in) over.
#include "core/scene/Component.h"

namespace openride::multiplayer {

class SceneRestartManager : public Component {
 public:
  OPENRIDE_COMPONENT(SceneRestartManager)
  template <class F> void describe(F&) {}

  void onCreate() override;

  /// Loads the active scene again by its name.
  void RestartScene();
  /// Restarts the scene when the cloud services were never initialised; otherwise
  /// does nothing. Both flags are accepted for the scene's bindings and not used.
  void CreateRelayWithSceneRestart(bool createLobby, bool willAppearloadingScreen);
};

}  // namespace openride::multiplayer

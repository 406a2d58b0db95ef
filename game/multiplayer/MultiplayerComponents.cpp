/*
 * Makes the component types of the rooms and of their menu known to the component registry in a
 * single call.
 */
#include "game/multiplayer/MultiplayerComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/multiplayer/CanvasSwitch.h"
#include "game/multiplayer/Console.h"
#include "game/multiplayer/DeletarComponentes.h"
#include "game/multiplayer/Initialize.h"
#include "game/multiplayer/LocalBikeForward.h"
#include "game/multiplayer/MultiplayerManager.h"
#include "game/multiplayer/PlayerSpawner.h"
#include "game/multiplayer/RelayConnector.h"
#include "game/multiplayer/SceneRestartManager.h"
#include "game/multiplayer/ServerPanelManager.h"
#include "game/multiplayer/ShowNames.h"

namespace openride::multiplayer {

// A new component type of this group needs its header included above and its own line here.
// TextBox has a line but no include of its own, because Console.h declares it together with
// Console.
void registerMultiplayerComponents() {
  registerComponent<RelayConnector>();
  registerComponent<Initialize>();
  registerComponent<PlayerSpawner>();
  registerComponent<Console>();
  registerComponent<TextBox>();
  registerComponent<ShowNames>();
  registerComponent<DeletarComponentes>();
  registerComponent<MultiplayerManager>();
  registerComponent<LocalBikeForward>();
  registerComponent<ServerPanelManager>();
  registerComponent<SceneRestartManager>();
  registerComponent<CanvasSwitch>();
}

}  // namespace openride::multiplayer

// The lobby keep-alive, the background watchdog and the orderly leave of a
// room. They share one leave: the lobby deleted (host) or left (client), the
// session ended by destroying the networking object, the host back in the menu.
#include <memory>

#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "core/services/CloudServices.h"
#include "game/multiplayer/RelayConnector.h"

namespace openride::multiplayer {

namespace {

/// What a leave needs once the component may be gone.
struct LeavePlan {
  Engine* engine = nullptr;
  Ref<SceneObject> networking;
  bool host = false;
  /// Expires with the engine: a lobby call that completes after it must touch nothing.
  std::weak_ptr<MainThreadQueue> alive;
  /// False when the leave began with its whole scene going: that scene change goes somewhere already.
  bool toMenu = true;

  void finish() const {
    if (alive.expired()) return;
    if (networking) engine->destroy(*networking);
    if (host && toMenu) returnToMenu();
  }
};

/// Deletes (host) or leaves (client) the lobby; empty when there is no lobby call to make.
std::optional<Task<Done>> lobbyLeaveCall(services::CloudServices* cloud, bool host, int mode,
                                         const std::optional<services::Lobby>& lobby) {
  if (mode == 2 || !cloud) return std::nullopt;
  if (host) {
    if (!lobby) return std::nullopt;
    return cloud->lobbies.deleteLobby(lobby->id);
  }
  // A client whose join never got in has no place in any lobby to give up.
  if (!lobby) return std::nullopt;
  return cloud->lobbies.removePlayer(prefs::Preferences::getString("ID", ""), cloud->signIn.playerId());
}

}  // namespace

void RelayConnector::leave() {
  log::debug("Leaving");
  (void)lobbyLeaveCall(cloud(), hosts(), mode, lobby);
  net::NetManager* net = manager();
  Engine& engine = object().scene().engine();
  LeavePlan{&engine, Ref<SceneObject>(net ? &net->object() : nullptr), hosts(), engine.completions()}.finish();
}

Routine RelayConnector::LobbyHeartBeat(std::string lobbyID, float waitTimeSeconds) {
  const WaitRealSeconds pause{waitTimeSeconds};
  co_await pause;
  for (;;) {
    if (isInBackground) co_return;
    services::CloudServices* services = cloud();
    if (!services || !lobbyAll) co_return;
    Result<std::string> probe = co_await services->relay.getJoinCode(lobbyAll->allocationId);
    if (!probe) {
      log::debug(probe.message());
      prefs::Preferences::setString("error", failure::keepAlive(probe.message()));
      leave();
      co_return;
    }
    log::debug("Here");
    (void)services->lobbies.sendHeartbeatPing(lobbyID);
    co_await pause;
  }
}

Routine RelayConnector::Checker() {
  co_await WaitSeconds{kBackgroundGraceSeconds};
  for (;;) {
    if (isInBackground) {
      log::debug("Waiting for 10 seconds;");
      co_await WaitSeconds{kBackgroundGraceSeconds};
      if (isInBackground) leave();
    }
    co_await WaitSeconds{0.001f};
  }
}

void RelayConnector::onDestroy() {
  net::NetManager* net = manager();
  Engine& engine = object().scene().engine();
  LeavePlan plan{&engine, Ref<SceneObject>(net ? &net->object() : nullptr), hosts(), engine.completions(),
                 !engine.unloadingScene()};
  std::optional<Task<Done>> call = lobbyLeaveCall(cloud(), hosts(), mode, lobby);
  if (!call) {
    plan.finish();
    return;
  }
  call->then([plan](const Result<Done>& left) {
    if (!left) {
      log::error("leaving the lobby failed: ", left.message());
      return;
    }
    plan.finish();
  });
}

}  // namespace openride::multiplayer

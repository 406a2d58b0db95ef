#pragma once
// Turns the connection mode the menu stored under "Mode" into a running room
// when the city starts: host through the relay with a new lobby (0), join the
// lobby stored under "ID" (1), or host on loopback with no cloud service (2).
// While hosting a lobby it pings the lobby, probes its relay allocation and
// watches for a spell without focus; removing the component leaves the room
// in order. Every handled connection failure stores its text under "error"
// and goes back to "1Menu".
#include <optional>
#include <string>

#include "core/net/NetComponent.h"
#include "core/scene/Handle.h"
#include "core/services/LobbyRecords.h"
#include "core/services/RelayAllocation.h"
#include "core/time/Routine.h"

namespace openride::services {
class CloudServices;
}

namespace openride::net {
class NetManager;
class Transport;
}  // namespace openride::net

namespace openride::multiplayer {

/// The menu scene every failure and every leave returns to.
inline constexpr const char* kMenuScene = "1Menu";
inline constexpr float kLobbyHeartbeatSeconds = 13;
inline constexpr float kBackgroundGraceSeconds = 10;
inline constexpr float kLoadingOverlaySeconds = 3;
inline constexpr float kLeaveDelaySeconds = 2;
inline constexpr std::uint16_t kLocalPort = 27015;

/// The texts stored under "error", exactly as the menu shows them.
namespace failure {
std::string hosting(const std::string& serviceMessage);
std::string joining(const std::string& serviceMessage);
std::string keepAlive(const std::string& serviceMessage);
inline constexpr const char* kHostStopped = "O Host fechou o servidor inesperadamente";
inline constexpr const char* kHostClosed = "O Host fechou o servidor.";
}  // namespace failure

/// Loads the menu; a build without it logs and stays where it is.
void returnToMenu();

class RelayConnector : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(RelayConnector)

  Ref<SceneObject> loadingScreen;
  /// Kept for the scene; nothing uses it.
  Ref<SceneObject> controlsScreen;
  /// The interstitial placement, shown on leaving where the scene has one.
  Ref<Component> Interstial;

  template <class F> void describe(F& f) {
    f("loadingScreen", loadingScreen);
    f("controlsScreen", controlsScreen);
    f("Interstial", Interstial);
  }

  std::optional<services::Lobby> lobby;
  std::optional<services::RelayAllocation> lobbyAll;
  int mode = -1;
  bool isInBackground = false;

  void onCreate() override;
  void onStart() override;
  void onFocus(bool hasFocus) override;
  void onDestroy() override;

  Routine CreateRelay(bool createLobby, bool willAppearloadingScreen);
  Routine JoinRelay(std::string lobbyId);
  void CreateServerLocal();
  void loading();
  void DestroyThis();
  void menu();

  /// The keep-alive: every `waitTimeSeconds` of real time, probe the relay allocation, then ping the lobby.
  Routine LobbyHeartBeat(std::string lobbyID, float waitTimeSeconds);
  /// Ends the room once the game has stayed without focus for the grace period.
  Routine Checker();

 private:
  services::CloudServices* cloud() const;
  net::NetManager* manager() const;
  net::Transport* transport() const;
  /// Why a room through the services cannot start here; empty when it can.
  std::string missingForRoom() const;
  void fail(const std::string& text, const std::string& logLine);
  /// Deletes or leaves the lobby (not waited for), ends the session, and takes the host to the menu.
  void leave();
  /// Mode 0 and 2 start this peer as the host; kept apart from the session, which may be gone.
  bool hosts() const { return mode == 0 || mode == 2; }
};

}  // namespace openride::multiplayer

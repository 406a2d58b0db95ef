// Start-up and the three ways into a room. The keep-alive, the watchdog and
// the leave are in RelayConnectorLeave.cpp.
#include "game/multiplayer/RelayConnector.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/net/Transport.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "core/services/CloudServices.h"
#include "core/services/TransportRelayData.h"

namespace openride::multiplayer {

namespace failure {
// The Portuguese sentence is for the player, and the service's own message is appended so the
// cause stays readable. CreateRelay uses it for a missing service, a failed sign-in, a failed
// allocation and a failed join code alike.
std::string hosting(const std::string& serviceMessage) {
  return "Não foi possivel estabelecer uma conexão com o servidor, por favor cheque sua conexão a internet. \n"
         "Error message: " + serviceMessage;
}
std::string joining(const std::string& serviceMessage) {
  return "Não foi possivel se conectar, Talvez o Host tenha fechado o servidor ou o servidor está cheio. \n"
         "Error message: " + serviceMessage;
}
std::string keepAlive(const std::string& serviceMessage) {
  return "Não foi possivel continuar uma conexão com o servidor, cheque se a sua conexão a internet é estavel. "
         "Se o problema persistir reinicie o jogo. \nMensagem de Erro: " + serviceMessage;
}
}  // namespace failure

// Shared exit for fail(), the session listeners and the leave, so one session's end may reach it
// more than once.
void returnToMenu() {
  // A session that ends because its scene is going goes with it, not to the menu.
  if (Engine::current().unloadingScene()) return;
  if (Result<Done> loaded = SceneManager::load(kMenuScene); !loaded) log::error("cannot return to the menu: ", loaded.message());
}

namespace {

// Finds the overlay by tag instead of through `loadingScreen`, so the session listeners can call
// it without holding a reference to the component.
void hideLoadingOverlay() {
  if (SceneObject* overlay = Engine::current().findWithTag("LoadingScreen")) overlay->setActive(false);
}

const char* trueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

// Registers the methods by name: onStart() and DestroyThis() schedule "loading" and "menu" through
// invoke(), which takes the name.
void RelayConnector::onCreate() {
  defineOperation("loading", &RelayConnector::loading);
  defineOperation("DestroyThis", &RelayConnector::DestroyThis);
  defineOperation("menu", &RelayConnector::menu);
}

void RelayConnector::onStart() {
  if (loadingScreen) loadingScreen->setActive(true);
  // Takes the overlay down after 3 s whatever the connection has reached by then; the connection
  // paths may hide it sooner.
  invoke("loading", kLoadingOverlaySeconds);
  // Kept in the member because hosts() and the leave decide by it later. With nothing stored it is
  // 0, so the city opens as a relay host; a value other than 0, 1 or 2 starts no session.
  mode = prefs::Preferences::getInt("Mode", 0);
  const std::string id = prefs::Preferences::getString("ID", "");
  switch (mode) {
    case 0: startRoutine(CreateRelay(true, true)); break;
    case 1: startRoutine(JoinRelay(id)); break;
    case 2: CreateServerLocal(); break;
    default: break;
  }
}

void RelayConnector::onFocus(bool hasFocus) {
  // Only records the state. LobbyHeartBeat() and Checker() read the flag when they next wake, so a
  // short loss of focus between two reads goes unnoticed.
  isInBackground = !hasFocus;
  log::debug("Focus: ", trueFalse(hasFocus));
}

services::CloudServices* RelayConnector::cloud() const {
  return object().scene().engine().service<services::CloudServices>();
}

// Looks the object up by tag on each call instead of caching it, since the leave destroys that
// object. Null when the tag or the component is absent, and transport() passes that null on.
net::NetManager* RelayConnector::manager() const {
  SceneObject* holder = object().scene().engine().findWithTag("MultiplayerObj");
  return holder ? holder->component<net::NetManager>() : nullptr;
}

net::Transport* RelayConnector::transport() const {
  net::NetManager* m = manager();
  return m ? m->transport() : nullptr;
}

// Callers fetch their pointers first but must not use them until this returns an empty string.
std::string RelayConnector::missingForRoom() const {
  // A game started with its services switched off cannot host or join through them.
  if (!cloud()) return "the cloud services are not available";
  net::NetManager* net = manager();
  if (!net || !net->transport()) return "the scene has no networking object";
  return {};
}

// The text is stored before the menu is asked for, so it is already there when the menu starts.
// `text` is what the player reads, `logLine` the bare reason for the log.
void RelayConnector::fail(const std::string& text, const std::string& logLine) {
  log::error(logLine);
  prefs::Preferences::setString("error", text);
  returnToMenu();
}

// Order matters: sign in, allocate the relay, give the transport its data, publish the lobby, then
// start the host. Each step needs the result of the one before, and each co_await may span many
// frames.
Routine RelayConnector::CreateRelay(bool createLobby, bool willAppearloadingScreen) {
  services::CloudServices* services = cloud();
  net::NetManager* net = manager();
  if (const std::string why = missingForRoom(); !why.empty()) {
    fail(failure::hosting(why), why);
    co_return;
  }
  if (!services->signIn.isSignedIn()) {
    // Unreachable services show here first: the same text as a relay that does not answer.
    Result<Done> signedIn = co_await services->signIn.signInAnonymously();
    if (!signedIn) {
      fail(failure::hosting(signedIn.message()), signedIn.message());
      co_return;
    }
  }
  if (loadingScreen) loadingScreen->setActive(willAppearloadingScreen);
  // The same limit goes to the relay allocation and to the lobby, so the two agree on how many may
  // enter; 5 when the menu stored none.
  const int maxPlayers = prefs::Preferences::getInt("LobbyMaxPlayers", 5);
  Result<services::RelayAllocation> allocation = co_await services->relay.createAllocation(maxPlayers);
  if (!allocation) {
    fail(failure::hosting(allocation.message()), allocation.message());
    co_return;
  }
  // Kept beyond this routine because the heartbeat probes the relay with its allocation id and
  // stops if it is empty.
  lobbyAll = allocation.value();
  net->transport()->setRelayServerData(
      services::toTransportData(services::connectionDataFor(*lobbyAll, net::kEncryptedConnectionType)));
  // Without a new lobby the session starts on the fresh allocation at once. A lobby already held
  // keeps its heartbeat, but no focus watchdog is started here.
  if (!createLobby) {
    if (lobby) startRoutine(LobbyHeartBeat(lobby->id, kLobbyHeartbeatSeconds));
    net->startHost();
    co_return;
  }
  const std::string lobbyName = prefs::Preferences::getString("LobbyName", "Error.Name.null");
  services::LobbyCreateOptions options;
  options.isPrivate = false;
  Result<std::string> joinCode = co_await services->relay.getJoinCode(lobbyAll->allocationId);
  if (!joinCode) {
    fail(failure::hosting(joinCode.message()), joinCode.message());
    co_return;
  }
  // The join code is what a client trades for the relay allocation. It has member visibility, so
  // JoinRelay() reads it only after entering the lobby, while the version is public for the
  // browser to compare before joining.
  options.data["START_KEY"] = {joinCode.value(), lobbywire::Visibility::Member, lobbywire::kNoIndex};
  options.data["VERSION"] = {input::Application::version(), lobbywire::Visibility::Public,
                             lobbywire::kNoIndex};
  Result<services::Lobby> created = co_await services->lobbies.createLobby(lobbyName, maxPlayers, options);
  if (!created) {
    // Not the relay: the room simply does not open, as the menu's host button can be pressed again.
    log::error(created.message());
    co_return;
  }
  lobby = created.value();
  // Started only once the lobby is stored, because the pings need its id. The host starts last, so
  // a lobby that could not be created leaves no session running.
  startRoutine(LobbyHeartBeat(lobby->id, kLobbyHeartbeatSeconds));
  startRoutine(Checker());
  net->startHost();
  if (loadingScreen) loadingScreen->setActive(false);
}

// The id is taken by value: the routine outlives the caller's local string, and a reference would
// dangle after the first co_await.
Routine RelayConnector::JoinRelay(std::string lobbyId) {
  if (loadingScreen) loadingScreen->setActive(true);
  services::CloudServices* services = cloud();
  net::NetManager* net = manager();
  if (const std::string why = missingForRoom(); !why.empty()) {
    fail(failure::joining(why), why);
    co_return;
  }
  log::debug("joining lobby: ", lobbyId);
  if (!services->signIn.isSignedIn()) {
    // A run started straight in the city (a script) has not signed in at boot.
    Result<Done> signedIn = co_await services->signIn.signInAnonymously();
    if (!signedIn) {
      fail(failure::joining(signedIn.message()), signedIn.message());
      co_return;
    }
  }
  Result<services::Lobby> joined = co_await services->lobbies.joinLobbyById(lobbyId);
  if (!joined) {
    fail(failure::joining(joined.message()), joined.message());
    co_return;
  }
  // Stored before the relay is tried: the leave gives up the player's place only when `lobby` is
  // set, so a relay failure after this point can still free it.
  lobby = joined.value();
  log::debug("Joined lobby");

  log::debug("joining relay server: ");
  // The host put its relay join code under this key when it created the lobby.
  Result<services::RelayAllocation> allocation = co_await services->relay.joinAllocation(lobby->dataValue("START_KEY"));
  if (!allocation) {
    fail(failure::joining(allocation.message()), allocation.message());
    co_return;
  }
  // The transport needs the relay data before startClient(), as the connection is made with it.
  net->transport()->setRelayServerData(
      services::toTransportData(services::connectionDataFor(allocation.value(), net::kEncryptedConnectionType)));
  const bool started = net->startClient();
  // The listeners capture nothing, so they stay valid even if this component is destroyed before
  // the network manager.
  net->onServerStopped.addListener([] {
    returnToMenu();
    prefs::Preferences::setString("error", failure::kHostStopped);
  });
  net->onClientStopped.addListener([] { returnToMenu(); });
  net->onClientConnected.addListener([](std::uint64_t) { hideLoadingOverlay(); });
  net->onClientDisconnected.addListener(
      [](std::uint64_t) { prefs::Preferences::setString("error", failure::kHostClosed); });
  net->onClientStarted.addListener([] { hideLoadingOverlay(); });
  log::debug("Joined Relay Server?: ", trueFalse(started));
}

// Needs only the networking object, so it skips missingForRoom(), which would refuse a game
// without cloud services. No lobby or allocation is made, hence no heartbeat or watchdog either.
void RelayConnector::CreateServerLocal() {
  net::NetManager* net = manager();
  if (!net || !net->transport()) {
    log::error("RelayConnector: no object tagged MultiplayerObj with a transport in the scene");
    return;
  }
  // Loopback address: only this machine can reach the session. It has to be set before the host
  // starts.
  net->transport()->setConnectionData("127.0.0.1", kLocalPort, "");
  net->startHost();
  // Nothing to wait for in a local game: the rider gets the controls at once.
  loading();
  net->onServerStopped.addListener([] { returnToMenu(); });
  net->onClientStopped.addListener([] { returnToMenu(); });
}

void RelayConnector::loading() {
  if (loadingScreen) loadingScreen->setActive(false);
}

void RelayConnector::DestroyThis() {
  // The exit is scheduled before the advert is tried, so leaving does not depend on the advert
  // existing or finishing.
  invoke("menu", kLeaveDelaySeconds);
  if (Interstial) {
    // Asks whether the operation exists first, since the reference is to a plain Component that
    // may not offer it.
    if (Interstial->operation("ShowInterstitialAd")) (void)Interstial->callOperation("ShowInterstitialAd");
  }
}

// Destroying the component is what leaves the room: onDestroy() gives up the lobby, ends the
// session and, for a host, loads the menu.
void RelayConnector::menu() { object().scene().engine().destroy(*this); }

}  // namespace openride::multiplayer

#pragma once
// The network session of this peer, on the object tagged "MultiplayerObj"
// beside its Transport. It starts as host (server plus local client 0), as
// client, or as a server without a local player; numbers the clients; spawns
// registered templates on every peer; sends changed replicated values at the
// network tick rate and answers server requests. A client that joins late
// receives every spawned object with its current values.
//
// The role is chosen once, when the session starts: a HostSession or a
// ClientSession does the work, and this component keeps the game's view of
// it (events, templates, the tick) whichever it is.
//
// Receiving runs in Stage::NetworkReceive, sending in Stage::NetworkTick.
// Everything happens on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/net/ServerRequest.h"
#include "core/net/Transport.h"
#include "core/reflect/Event.h"
#include "core/scene/Component.h"
#include "core/scene/Engine.h"

namespace openride::net {

class NetComponent;
class NetObject;
class NetSession;

/// The host's own client id.
inline constexpr std::uint64_t kHostClientId = 0;

class NetManager : public Component {
 public:
  OPENRIDE_COMPONENT(NetManager)

  /// Network ticks per second: how often changed values are sent and onTick is raised.
  float tickRate = 30;
  /// Template spawned by the host for every connected client (the host's own
  /// included), owned by that client; empty for none.
  std::string playerTemplate;
  /// Host: server requests each client may send per second, on average...
  float requestsPerSecond = 20;
  /// ...and at once after a quiet spell; beyond that they are dropped.
  float requestBurst = 40;

  template <class F> void describe(F& f) {
    f("tickRate", tickRate);
    f("playerTemplate", playerTemplate);
    f("requestsPerSecond", requestsPerSecond);
    f("requestBurst", requestBurst);
  }

  Event<> onServerStarted;
  Event<> onServerStopped;
  Event<> onClientStarted;
  Event<> onClientStopped;
  Event<std::uint64_t> onClientConnected;
  Event<std::uint64_t> onClientDisconnected;
  /// Raised once per network tick, before that tick's values are sent.
  Event<> onTick;

  /// The manager of the current engine's session, or null.
  static NetManager* find();

  NetManager();
  ~NetManager() override;

  void onCreate() override;
  void onDestroy() override;

  // Starting and stopping.
  bool startHost();
  /// A server with no local player: no client 0, no player object for it.
  bool startServer();
  /// Starts connecting; true when the attempt started (onClientConnected follows).
  bool startClient();
  void shutdown();

  bool isRunning() const { return session_ != nullptr; }
  bool isHost() const;
  bool isServer() const { return isHost(); }
  /// A host with a local player, or a client.
  bool isClient() const;
  /// A client that has been given its id by the host.
  bool isConnectedClient() const;
  /// The host's is kHostClientId; a client's is given by the host (and 0 until then).
  std::uint64_t localClientId() const;
  /// Host: every connected client id, its own first. Client: its own id once connected.
  std::vector<std::uint64_t> connectedClients() const;
  /// Client: the transport connection to the host (for tools and tests that speak the wire directly).
  ConnectionId hostConnection() const;
  /// Host: server requests dropped for coming too fast, over every client.
  std::uint64_t droppedRequests() const { return droppedRequests_; }

  Transport* transport() const;
  void setTransport(Transport* transport) { transport_ = transport; }

  // Templates.
  using TemplateFactory = std::function<SceneObject&(Engine&)>;
  /// Makes `name` from code; names not registered are looked up as template files.
  void registerTemplate(const std::string& name, TemplateFactory factory);
  /// Registered by code, or a template file of the content folder.
  bool hasTemplate(const std::string& name) const;
  /// Makes a copy of a registered template at a pose, ready to spawn; null when unknown.
  SceneObject* instantiate(const std::string& name, const Vec3& position = {}, const Quat& rotation = {});

  // Spawned objects.
  NetObject* findObject(std::uint64_t objectId) const;
  NetObject* playerObject(std::uint64_t clientId) const;
  std::vector<NetObject*> spawnedObjects() const;

  // Used by NetObject and NetComponent.
  bool spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene);
  bool despawnObject(NetObject& object, bool destroyObject);
  bool changeOwnership(NetObject& object, std::uint64_t owner);
  void objectDestroyed(NetObject& object);
  bool sendServerRequest(NetComponent& component, const ServerRequest& request,
                         const std::vector<std::uint8_t>& parameters);

  // Used by the sessions.
  /// The session ended; it stays alive until the next receive, as it may still be running.
  void sessionEnded(NetSession& session);
  void requestDropped() { ++droppedRequests_; }

 private:
  bool begin(std::unique_ptr<NetSession> session);
  /// The transport to start, or null (logged) when running already or when there is none.
  Transport* idleTransport() const;
  void receive();
  void tick(float delta);

  Engine* engine_ = nullptr;
  Transport* transport_ = nullptr;
  Engine::HookId receiveHook_ = 0;
  Engine::HookId tickHook_ = 0;
  double tickAccumulator_ = 0;
  std::uint64_t droppedRequests_ = 0;
  std::map<std::string, TemplateFactory> templates_;

  std::unique_ptr<NetSession> session_;
  std::vector<std::unique_ptr<NetSession>> endedSessions_;
};

}  // namespace openride::net

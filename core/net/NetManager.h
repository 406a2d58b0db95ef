#pragma once
// The network session of this peer, on the object tagged "MultiplayerObj"
// beside its Transport. It starts as host (server plus local client 0), as
// client, or as a server without a local player; numbers the clients; spawns
// registered templates on every peer; sends changed replicated values at the
// network tick rate and answers server requests. A client that joins late
// receives every spawned object with its current values.
//
// Receiving runs in Stage::NetworkReceive, sending in Stage::NetworkTick.
// Everything happens on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/net/NetMessage.h"
#include "core/net/ServerRequest.h"
#include "core/net/Transport.h"
#include "core/reflect/Event.h"
#include "core/scene/Component.h"
#include "core/scene/Engine.h"

namespace openride::net {

class NetComponent;
class NetObject;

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

  template <class F> void describe(F& f) {
    f("tickRate", tickRate);
    f("playerTemplate", playerTemplate);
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

  void onCreate() override;
  void onDestroy() override;

  // Starting and stopping.
  bool startHost();
  /// A server with no local player: no client 0, no player object for it.
  bool startServer();
  /// Starts connecting; true when the attempt started (onClientConnected follows).
  bool startClient();
  void shutdown();

  bool isRunning() const { return role_ != Role::Off; }
  bool isHost() const { return role_ == Role::Host; }
  bool isServer() const { return role_ == Role::Host; }
  /// A host with a local player, or a client.
  bool isClient() const { return (role_ == Role::Host && !dedicated_) || role_ == Role::Client; }
  /// A client that has been given its id by the host.
  bool isConnectedClient() const { return role_ == Role::Client && welcomed_; }
  std::uint64_t localClientId() const { return localClientId_; }
  /// Host: every connected client id, its own first. Client: its own id once connected.
  std::vector<std::uint64_t> connectedClients() const;
  /// Client: the transport connection to the host (for tools and tests that speak the wire directly).
  ConnectionId hostConnection() const { return hostConnection_; }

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

 private:
  enum class Role { Off, Host, Client };

  bool startListening(bool dedicated);
  /// The transport to start, or null (logged) when running already or when there is none.
  Transport* idleTransport() const;
  void receive();
  void tick(float delta);
  void handle(const TransportEvent& event);
  void handleAtHost(ConnectionId from, Channel channel, const NetMessage& m);
  void handleAtClient(const NetMessage& m);
  void clientJoined(ConnectionId connection);
  void clientLeft(std::uint64_t clientId);
  void hostLost(const std::string& reason);
  void close(ConnectionId connection, const std::string& reason);
  void stopLocal();

  void spawnPlayerObject(std::uint64_t clientId);
  NetMessage spawnMessage(NetObject& object, std::uint64_t forClient) const;
  bool receiveSpawn(const NetMessage& m, std::string& error);
  void sendDirtyValues();
  /// To every client but `except`, each seeing only what it may read.
  void sendToClients(const NetMessage& m, Channel channel, std::uint64_t except);
  void sendTo(ConnectionId connection, const NetMessage& m, Channel channel);

  Engine* engine_ = nullptr;
  Transport* transport_ = nullptr;
  Engine::HookId receiveHook_ = 0;
  Engine::HookId tickHook_ = 0;
  Role role_ = Role::Off;
  bool dedicated_ = false;
  bool welcomed_ = false;
  std::uint64_t localClientId_ = kHostClientId;
  double tickAccumulator_ = 0;

  std::map<std::string, TemplateFactory> templates_;
  std::map<std::uint64_t, Ref<NetObject>> objects_;  // by id, so spawn order for a late join
  std::map<std::uint64_t, Ref<NetObject>> playerObjects_;
  std::uint64_t nextObjectId_ = 1;

  // Host: the clients by connection and back.
  std::map<ConnectionId, std::uint64_t> clientOf_;
  std::map<std::uint64_t, ConnectionId> connectionOf_;
  std::uint64_t nextClientId_ = 1;
  // Client: the connection to the host.
  ConnectionId hostConnection_ = 0;
  bool hostConnected_ = false;
};

}  // namespace openride::net

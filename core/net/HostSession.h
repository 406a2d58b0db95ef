#pragma once
// The host's side of a session: it numbers the clients as they connect,
// spawns objects on every peer (a late joiner gets each one as it is now),
// relays the values a client changed to the others, each seeing only what it
// may read, and answers server requests. A client may send only values and
// requests; anything else closes its connection. Each client's requests pass
// a token bucket (NetManager::requestsPerSecond, requestBurst): a flood is
// dropped, counted and logged once, and never reaches the game.
//
// With a local player it is client 0 as well, with its own player object; as
// a dedicated server it has none.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/net/NetSession.h"

namespace openride::net {

class HostSession : public NetSession {
 public:
  HostSession(NetManager& manager, Engine& engine, bool localPlayer)
      : NetSession(manager, engine), localPlayer_(localPlayer) {}

  Result<Done> open(Transport& transport) override;
  void start() override;
  void shutdown() override;

  bool isHost() const override { return true; }
  bool isClient() const override { return localPlayer_; }
  bool isConnectedClient() const override { return false; }
  std::uint64_t localClientId() const override;
  /// Its own id first (with a local player), then every connected client's.
  std::vector<std::uint64_t> connectedClients() const override;
  ConnectionId hostConnection() const override { return 0; }

  bool spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene) override;
  bool despawnObject(NetObject& object, bool destroyObject) override;
  bool changeOwnership(NetObject& object, std::uint64_t owner) override;
  void objectDestroyed(NetObject& object) override;
  /// The host's own requests are answered at once.
  bool sendServerRequest(NetComponent& component, const ServerRequest& request,
                         const std::vector<std::uint8_t>& parameters) override;

 private:
  void connected(ConnectionId connection) override;
  void disconnected(ConnectionId connection, const std::string& reason) override;
  void received(ConnectionId from, Channel channel, const NetMessage& message) override;
  void close(ConnectionId connection, const std::string& reason) override;
  void deliverBatches() override;

  void clientLeft(std::uint64_t clientId);
  bool isConnected(std::uint64_t clientId) const;
  void spawnPlayerObject(std::uint64_t clientId);
  SpawnMessage spawnMessage(NetObject& object, std::uint64_t forClient) const;
  void relayValues(ConnectionId from, std::uint64_t sender, Channel channel, const ValuesMessage& m);
  void answerRequest(ConnectionId from, std::uint64_t sender, const RequestMessage& m);
  /// Takes a token from the sender's bucket; false (counted, logged once) when it is empty.
  bool admitRequest(std::uint64_t sender);
  /// To every client, all seeing the same message.
  void sendToClients(const NetMessage& message);

  bool localPlayer_;
  std::map<ConnectionId, std::uint64_t> clientOf_;
  std::map<std::uint64_t, ConnectionId> connectionOf_;
  struct RequestBucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point filled;
    bool warned = false;
  };
  std::map<std::uint64_t, RequestBucket> requestBuckets_;
  std::uint64_t nextClientId_ = 1;
  std::uint64_t nextObjectId_ = 1;
};

}  // namespace openride::net

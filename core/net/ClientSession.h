#pragma once
// A client's side of a session: it connects, waits for the host's Welcome
// with its client id, builds copies of what the host spawns, applies the
// values the host relays and sends its own objects' changed values and its
// server requests to the host. Only the host spawns, despawns and hands out
// ownership; a host that breaks the protocol closes the session.
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/NetSession.h"

namespace openride::net {

class ClientSession : public NetSession {
 public:
  ClientSession(NetManager& manager, Engine& engine) : NetSession(manager, engine) {}

  /// Starts connecting; the Connected event (or Disconnected) follows.
  Result<Done> open(Transport& transport) override;
  void start() override;
  void shutdown() override;

  bool isHost() const override { return false; }
  bool isClient() const override { return true; }
  bool isConnectedClient() const override { return welcomed_; }
  std::uint64_t localClientId() const override { return localClientId_; }
  /// Its own id, once the host has given it.
  std::vector<std::uint64_t> connectedClients() const override;
  ConnectionId hostConnection() const override { return hostConnection_; }

  bool spawnObject(NetObject& object, std::uint64_t, bool, bool) override { return refuseSpawn(object); }
  bool despawnObject(NetObject& object, bool) override { return refuseDespawn(object); }
  bool changeOwnership(NetObject& object, std::uint64_t) override { return refuseOwnerChange(object); }
  /// A copy that went with its scene: the host decides, so nothing is sent.
  void objectDestroyed(NetObject& object) override { objects_.remove(object); }
  bool sendServerRequest(NetComponent& component, const ServerRequest& request,
                         const std::vector<std::uint8_t>& parameters) override;

 private:
  void connected(ConnectionId connection) override;
  void disconnected(ConnectionId connection, const std::string& reason) override;
  void received(ConnectionId from, Channel channel, const NetMessage& message) override;
  void close(ConnectionId connection, const std::string& reason) override;
  bool readyToSend() const override { return welcomed_; }
  void deliverBatches() override;

  void receive(const WelcomeMessage& m);
  void receive(const SpawnMessage& m);
  void receive(const DespawnMessage& m);
  void receive(const ValuesMessage& m);
  void receive(const RequestMessage& m);
  void receive(const OwnershipMessage& m);
  void receive(const ValueBatchMessage& m);
  /// The session ends: the transport closes and the copies go.
  void hostLost(const std::string& reason);

  ConnectionId hostConnection_ = 0;
  bool hostConnected_ = false;
  bool welcomed_ = false;
  std::uint64_t localClientId_ = 0;
};

}  // namespace openride::net

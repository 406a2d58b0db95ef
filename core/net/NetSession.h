#pragma once
// One running network session, as host or as client: what the NetManager
// delegates to once the role is chosen. This base holds what both roles
// share (the transport events turned into messages, the session's objects,
// sending changed values each tick); HostSession and ClientSession hold what
// each role does with them.
//
// A session ends from inside its own calls (a client losing its host, an
// event handler shutting down); the manager keeps an ended session alive
// until its next receive, so code still running in it stays valid.
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/NetMessage.h"
#include "core/net/ServerRequest.h"
#include "core/net/SpawnedObjects.h"
#include "core/net/Transport.h"
#include "core/net/ValueBatcher.h"
#include "core/time/Result.h"

namespace openride {
class Engine;
}

namespace openride::net {

class NetComponent;
class NetManager;
class NetObject;

class NetSession {
 public:
  virtual ~NetSession() = default;
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  /// Starts the transport in this role.
  virtual Result<Done> open(Transport& transport) = 0;
  /// Raises the role's start events; the session is the manager's by then.
  virtual void start() = 0;
  /// Closes the transport, ends the objects and raises the role's stop events.
  virtual void shutdown() = 0;
  bool ended() const { return ended_; }

  virtual bool isHost() const = 0;
  /// Has a local player: a client, or a host that is not a dedicated server.
  virtual bool isClient() const = 0;
  /// A client that has been given its id by the host.
  virtual bool isConnectedClient() const = 0;
  virtual std::uint64_t localClientId() const = 0;
  virtual std::vector<std::uint64_t> connectedClients() const = 0;
  /// The connection to the host; 0 for a host.
  virtual ConnectionId hostConnection() const = 0;

  const SpawnedObjects& objects() const { return objects_; }
  virtual bool spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene) = 0;
  virtual bool despawnObject(NetObject& object, bool destroyObject) = 0;
  virtual bool changeOwnership(NetObject& object, std::uint64_t owner) = 0;
  virtual void objectDestroyed(NetObject& object) = 0;
  virtual bool sendServerRequest(NetComponent& component, const ServerRequest& request,
                                 const std::vector<std::uint8_t>& parameters) = 0;

  /// One transport event; a message that does not decode closes its connection.
  void handle(const TransportEvent& event);
  /// Sends the values changed since the last tick: one batch per receiver and channel.
  void sendChangedValues();

  // What a peer that is not the host (a client, or no session at all) answers.
  static bool refuseSpawn(NetObject& object);
  static bool refuseDespawn(NetObject& object);
  static bool refuseOwnerChange(NetObject& object);
  static bool refuseRequest(NetComponent& component, const ServerRequest& request);

 protected:
  NetSession(NetManager& manager, Engine& engine) : manager_(manager), engine_(engine) {}

  virtual void connected(ConnectionId connection) = 0;
  virtual void disconnected(ConnectionId connection, const std::string& reason) = 0;
  virtual void received(ConnectionId from, Channel channel, const NetMessage& message) = 0;
  /// Drops one connection over bad input.
  virtual void close(ConnectionId connection, const std::string& reason) = 0;
  /// False while changed values must wait (a client not yet welcomed).
  virtual bool readyToSend() const { return true; }
  /// Sends each receiver its batch of `batcher_`'s blocks.
  virtual void deliverBatches() = 0;

  /// Null when the transport is gone (removed before the manager).
  Transport* transport() const;
  void send(ConnectionId connection, const NetMessage& message, Channel channel);
  /// Gives `object` its spawn and records it with this session.
  void adopt(NetObject& object, std::uint64_t objectId, std::uint64_t owner, bool playerObject, bool destroyWithScene);
  /// Closes the transport, ends the objects and hands the session back to the
  /// manager; the stop events follow, with the manager idle.
  void end();

  NetManager& manager_;
  Engine& engine_;
  SpawnedObjects objects_;
  /// The tick's changed values (and, on the host, the values to relay).
  ValueBatcher batcher_;

 private:
  bool ended_ = false;
};

}  // namespace openride::net

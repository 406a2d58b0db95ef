/*
 * Runs the client's end of a session over a transport. open() starts connecting, connected()
 * records the host's connection, and the Welcome then supplies the client id that spawns and
 * server requests wait for. Incoming messages go through received() to the receive() overload for
 * their type, which looks objects up by id in objects_. A protocol error goes to close(), which
 * disconnects and joins the same hostLost() path as a connection the host or network ended.
 */
#include "core/net/ClientSession.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/ObjectReplication.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::net {

// ---- Starting and stopping --------------------------------------------------

Result<Done> ClientSession::open(Transport& transport) {
  // Success means only that connecting has begun; the session is usable after the Welcome.
  if (auto started = transport.startClient(); !started) {
    return Error{"net", "could not start the client: " + started.error().message};
  }
  return Done{};
}

void ClientSession::start() { manager_.onClientStarted.invoke(); }

void ClientSession::shutdown() {
  // A stop from this side raises onClientStopped alone, while hostLost() raises
  // onClientDisconnected first.
  end();
  manager_.onClientStopped.invoke();
}

std::vector<std::uint64_t> ClientSession::connectedClients() const {
  // Before the Welcome localClientId_ is still 0, which is not an id the host gave, so the list
  // stays empty.
  if (!welcomed_) return {};
  return {localClientId_};
}

// ---- The connection to the host ------------------------------------------------

void ClientSession::connected(ConnectionId connection) {
  hostConnection_ = connection;
  hostConnected_ = true;
}

void ClientSession::disconnected(ConnectionId, const std::string& reason) { hostLost(reason); }

void ClientSession::close(ConnectionId connection, const std::string& reason) {
  log::warn("closing the connection to the host: ", reason);
  if (Transport* t = transport()) t->disconnect(connection, reason);
  hostLost(reason);
}

void ClientSession::hostLost(const std::string& reason) {
  log::info("disconnected from the host: ", reason);
  // Read before end() so that the callback gets the id this session had; it is 0 if the host was
  // lost before its Welcome.
  const std::uint64_t id = localClientId_;
  end();
  manager_.onClientDisconnected.invoke(id);
  manager_.onClientStopped.invoke();
}

// ---- What the host sends ----------------------------------------------------------

void ClientSession::received(ConnectionId, Channel, const NetMessage& message) {
  // The overload is chosen by the message's type, so a new type in NetMessage needs its own
  // receive() to compile.
  std::visit([this](const auto& m) { receive(m); }, message);
}

void ClientSession::receive(const WelcomeMessage& m) {
  // Accepting another Welcome would change the client id in mid-session, after listeners had been
  // told the first.
  if (welcomed_) {
    close(hostConnection_, "a second Welcome");
    return;
  }
  welcomed_ = true;
  localClientId_ = m.clientId;
  log::info("connected as client ", m.clientId);
  manager_.onClientConnected.invoke(m.clientId);
}

void ClientSession::receive(const SpawnMessage& m) {
  if (!welcomed_) {
    close(hostConnection_, "a spawn before the Welcome");
    return;
  }
  // Ids are the keys for all later messages, so a repeated one would make them ambiguous.
  if (objects_.contains(m.objectId)) {
    close(hostConnection_, "object " + std::to_string(m.objectId) + " was spawned twice");
    return;
  }
  SceneObject* made = manager_.instantiate(m.templateName, m.position, m.rotation);
  if (!made) {
    // The host runs content this build lacks; this object is skipped, the session goes on.
    log::error("the host spawned object ", m.objectId, " from template \"", m.templateName,
               "\", which this game does not have");
    return;
  }
  NetObject& object = *made->component<NetObject>();
  adopt(object, m.objectId, m.ownerClientId, m.playerObject, m.destroyWithScene);
  // The values a copy starts with are its initial values, not changes.
  auto applied = ObjectReplication::apply(object, m.values, kHostClientId, false, false);
  // Values that cannot be applied end the whole session, unlike a missing template, which costs
  // one object.
  if (!applied) close(hostConnection_, applied.error().message);
}

void ClientSession::receive(const DespawnMessage& m) {
  NetObject* object = objects_.find(m.objectId);
  // An unknown id is not an error: an object skipped for lack of its template, or gone with its
  // scene, may still be named by the host.
  if (!object) return;
  // The object leaves objects_ and loses its spawn state first, so the session no longer tracks it
  // when the engine destroys it.
  objectDestroyed(*object);
  object->clearSpawn();
  engine_.destroy(object->object());
}

void ClientSession::receive(const ValuesMessage& m) {
  NetObject* object = objects_.find(m.objectId);
  // Values for an object this client does not have are dropped without closing the connection.
  if (!object) return;
  auto applied = ObjectReplication::apply(*object, m.values, kHostClientId, false, true);
  if (!applied) close(hostConnection_, applied.error().message);
}

void ClientSession::receive(const ValueBatchMessage& m) {
  for (const ValuesMessage& object : m.objects) {
    if (ended()) return;  // closed over an earlier object's values
    receive(object);
  }
}

// Requests travel from client to host only, so one arriving here breaks the protocol.
void ClientSession::receive(const RequestMessage&) { close(hostConnection_, "the host sent a server request"); }

void ClientSession::receive(const OwnershipMessage& m) {
  if (NetObject* object = objects_.find(m.objectId)) object->setOwner(m.ownerClientId);
}

// ---- Sending ------------------------------------------------------------------------

void ClientSession::deliverBatches() {
  Transport* t = transport();
  if (!t) return;
  // Each channel has its own batch and gets at most one send per call; an empty batch sends
  // nothing.
  for (Channel channel : {Channel::Reliable, Channel::Unreliable}) {
    const std::vector<std::uint8_t>& batch = batcher_.batchFor(channel, ValueBatcher::kAnyReader);
    if (!batch.empty()) t->send(hostConnection_, channel, batch.data(), batch.size());
  }
}

bool ClientSession::sendServerRequest(NetComponent& component, const ServerRequest& request,
                                      const std::vector<std::uint8_t>& parameters) {
  // Both flags are needed: a connection alone does not yet give this client an id.
  if (!hostConnected_ || !welcomed_) return refuseRequest(component, request);
  NetObject* object = component.netObject();
  const auto& components = object->netComponents();
  // The message names the component by its position in this list, so the second one is sent as 1.
  // Both ends must therefore list an object's components in the same order.
  auto at = std::find(components.begin(), components.end(), Ref<NetComponent>(&component));
  if (at == components.end()) {
    log::error("server request ", request.id, ": ", component.name(), " is not a numbered component of its object");
    return false;
  }
  send(hostConnection_,
       RequestMessage{object->objectId(), static_cast<std::uint32_t>(at - components.begin()), request.id, parameters},
       Channel::Reliable);
  return true;
}

}  // namespace openride::net

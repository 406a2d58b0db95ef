/*
 * Runs the authoritative end of a session. Transport events arrive in connected(), disconnected()
 * and received(); clientOf_ and connectionOf_ map connections to client ids and back and must
 * change together. Values from clients are applied to the host's own objects, queued in the
 * batcher and sent by deliverBatches(), while spawns, despawns and ownership changes go out at
 * once on the reliable channel. Refused input ends in close(), which removes the client through
 * clientLeft(), so code that calls it must not go on using iterators into the maps.
 */
#include "core/net/HostSession.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/net/MessageCodec.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/ObjectReplication.h"
#include "core/net/Replicated.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::net {

// ---- Starting and stopping --------------------------------------------------

Result<Done> HostSession::open(Transport& transport) {
  if (auto started = transport.startHost(); !started) {
    return Error{"net", "could not start the host: " + started.error().message};
  }
  log::info("hosting on port ", transport.boundPort());
  return Done{};
}

// Handlers see the server start before the local client starts and connects, and the player object
// comes last. A dedicated server stops after the first event.
void HostSession::start() {
  manager_.onServerStarted.invoke();
  if (!localPlayer_) return;
  manager_.onClientStarted.invoke();
  manager_.onClientConnected.invoke(kHostClientId);
  spawnPlayerObject(kHostClientId);
}

// end() runs before the handlers, so they are told of a session that has already ended.
void HostSession::shutdown() {
  end();
  manager_.onServerStopped.invoke();
  if (localPlayer_) manager_.onClientStopped.invoke();
}

std::uint64_t HostSession::localClientId() const { return kHostClientId; }

std::vector<std::uint64_t> HostSession::connectedClients() const {
  std::vector<std::uint64_t> out;
  if (localPlayer_) out.push_back(kHostClientId);
  for (auto& [id, connection] : connectionOf_) out.push_back(id);
  return out;
}

bool HostSession::isConnected(std::uint64_t clientId) const {
  // The host's id counts as connected even on a dedicated server, which lets the server own
  // objects without having a local player.
  return clientId == kHostClientId || connectionOf_.count(clientId) != 0;
}

// ---- Clients coming and going -------------------------------------------------

void HostSession::connected(ConnectionId connection) {
  // Ids count up from 1 and are not handed out again in this session, so a late reference to a
  // departed client cannot mean a newer one.
  const std::uint64_t clientId = nextClientId_++;
  clientOf_[connection] = clientId;
  connectionOf_[clientId] = connection;
  // The welcome is sent ahead of the spawns because their owner ids mean something only to a
  // client that knows its own.
  send(connection, WelcomeMessage{clientId}, Channel::Reliable);
  // A late joiner gets every object as it is now, oldest first.
  for (NetObject* o : objects_.all()) send(connection, spawnMessage(*o, clientId), Channel::Reliable);
  log::info("client ", clientId, " connected");
  manager_.onClientConnected.invoke(clientId);
  // A connect handler may have ended the session, in which case no player object is made.
  if (!ended()) spawnPlayerObject(clientId);
}

void HostSession::disconnected(ConnectionId connection, const std::string& reason) {
  auto it = clientOf_.find(connection);
  // A connection that close() has already removed is unknown here, so its departure is not handled
  // twice.
  if (it == clientOf_.end()) return;
  log::info("client ", it->second, " left: ", reason);
  clientLeft(it->second);
}

void HostSession::clientLeft(std::uint64_t clientId) {
  auto at = connectionOf_.find(clientId);
  if (at == connectionOf_.end()) return;
  // The connection is read through `at` before that entry is erased. Both maps are cleared before
  // the handler and the despawns run, so nothing they send is addressed to the client that left.
  clientOf_.erase(at->second);
  connectionOf_.erase(at);
  requestBuckets_.erase(clientId);
  manager_.onClientDisconnected.invoke(clientId);
  // What the client owned leaves with it.
  for (NetObject* o : objects_.all()) {
    if (o->ownerClientId() == clientId) despawnObject(*o, true);
  }
}

void HostSession::close(ConnectionId connection, const std::string& reason) {
  auto it = clientOf_.find(connection);
  // The id is copied because disconnect() may report the departure before it returns, and that
  // would erase the entry. In that case clientLeft() below finds nothing and returns. A connection
  // without a client is logged as 0.
  const std::uint64_t clientId = it == clientOf_.end() ? 0 : it->second;
  log::warn("closing the connection of client ", clientId, ": ", reason);
  if (Transport* t = transport()) t->disconnect(connection, reason);
  if (it != clientOf_.end()) clientLeft(clientId);
}

// ---- Objects ----------------------------------------------------------------------

void HostSession::spawnPlayerObject(std::uint64_t clientId) {
  // An empty playerTemplate means that players get no object of their own.
  if (manager_.playerTemplate.empty()) return;
  SceneObject* made = manager_.instantiate(manager_.playerTemplate);
  if (!made) return;
  made->component<NetObject>()->spawnAsPlayerObject(clientId, true);
}

bool HostSession::spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene) {
  if (object.isSpawned()) {
    log::error("cannot spawn ", object.name(), ": it is already spawned as object ", object.objectId());
    return false;
  }
  if (!manager_.hasTemplate(object.templateName)) {
    log::error("cannot spawn ", object.name(), ": its template \"", object.templateName,
               "\" is not registered with the NetManager, so clients could not build it");
    return false;
  }
  if (!isConnected(owner)) {
    log::error("cannot spawn ", object.name(), " for client ", owner, ": no such client is connected");
    return false;
  }
  // The object takes its number only after the checks above have passed, so a refused spawn uses
  // up no id and leaves the object as it was.
  adopt(object, nextObjectId_++, owner, playerObject, destroyWithScene);
  for (auto& c : object.netComponents()) {
    for (ReplicatedBase* v : c->variables()) v->clearDirty();  // the spawn carries them
  }
  // The message is built anew for each client, since the values it holds depend on what that
  // client may read.
  for (auto& [client, connection] : connectionOf_) send(connection, spawnMessage(object, client), Channel::Reliable);
  return true;
}

SpawnMessage HostSession::spawnMessage(NetObject& object, std::uint64_t forClient) const {
  SpawnMessage m;
  m.objectId = object.objectId();
  m.templateName = object.templateName;
  m.ownerClientId = object.ownerClientId();
  m.playerObject = object.isPlayerObject();
  m.destroyWithScene = object.destroyWithScene();
  m.position = object.transform().position();
  m.rotation = object.transform().rotation();
  m.values = ObjectReplication::currentValues(object, forClient);
  return m;
}

bool HostSession::despawnObject(NetObject& object, bool destroyObject) {
  // This must come before clearSpawn(), because the despawn message still needs the object's id.
  objectDestroyed(object);
  object.clearSpawn();
  if (destroyObject) engine_.destroy(object.object());
  return true;
}

void HostSession::objectDestroyed(NetObject& object) {
  // Only the first call for an object finds it in the list, so a despawn followed by the
  // destruction of the same object tells clients once.
  if (!objects_.remove(object)) return;
  sendToClients(DespawnMessage{object.objectId()});
}

bool HostSession::changeOwnership(NetObject& object, std::uint64_t owner) {
  if (!isConnected(owner)) {
    log::error("cannot give ", object.name(), " to client ", owner, ": no such client is connected");
    return false;
  }
  // The host's copy changes first, then the clients are told. The previous owner may still send
  // values or requests until the message reaches it.
  object.setOwner(owner);
  sendToClients(OwnershipMessage{object.objectId(), owner});
  return true;
}

bool HostSession::sendServerRequest(NetComponent&, const ServerRequest& request,
                                    const std::vector<std::uint8_t>& parameters) {
  // The host's own request is unpacked from bytes just like a client's, so a handler needs only
  // one way to read its parameters.
  ByteReader reader(parameters);
  request.handler(reader, ServerRequestContext{kHostClientId});
  return true;
}

// ---- What clients send --------------------------------------------------------------

void HostSession::received(ConnectionId from, Channel channel, const NetMessage& message) {
  auto sender = clientOf_.find(from);
  if (sender == clientOf_.end()) return;
  if (auto* values = std::get_if<ValuesMessage>(&message)) {
    relayValues(from, sender->second, channel, *values);
  } else if (auto* batch = std::get_if<ValueBatchMessage>(&message)) {
    // The id is copied because relayValues() may close the connection, which erases the entry
    // `sender` points to.
    const std::uint64_t client = sender->second;
    for (const ValuesMessage& object : batch->objects) {
      if (clientOf_.count(from) == 0) return;  // closed over an earlier object's values
      relayValues(from, client, channel, object);
    }
  } else if (auto* request = std::get_if<RequestMessage>(&message)) {
    answerRequest(from, sender->second, *request);
  } else {
    const MessageKind kind = kindOf(message);
    close(from, std::string("a client may not send a ") + kindName(kind) + " message (kind " +
                    std::to_string(static_cast<int>(kind)) + ")");
  }
}

void HostSession::relayValues(ConnectionId from, std::uint64_t sender, Channel channel, const ValuesMessage& m) {
  NetObject* object = objects_.find(m.objectId);
  if (!object) return;  // despawned while the values were on their way
  // The host's copy is updated first, and only the values that apply() hands back are queued for
  // the other clients. An error closes the sender's connection and queues nothing.
  auto applied = ObjectReplication::apply(*object, m.values, sender, true, true);
  if (!applied) {
    close(from, applied.error().message);
    return;
  }
  if (!applied.value().empty()) batcher_.addRelayed(*object, channel, applied.value(), sender);
}

bool HostSession::admitRequest(std::uint64_t sender) {
  const auto now = std::chrono::steady_clock::now();
  // The bucket holds at least one token whatever the setting, since a smaller one could never fill
  // up to the whole token a request costs.
  const double burst = std::max(1.0f, manager_.requestBurst);
  // A client's first request finds a full bucket; an existing bucket is left as it is.
  auto [at, fresh] = requestBuckets_.try_emplace(sender, RequestBucket{burst, now});
  RequestBucket& bucket = at->second;
  const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
  // Tokens grow with the time since the last request and stop at the burst size. At 5 a second and
  // a burst of 10, an empty bucket admits one request after 0.2 seconds and is full after 2.
  // Fractions are kept, so requests that come too early do not lose the refill.
  bucket.tokens = std::min(burst, bucket.tokens + seconds * std::max(0.0f, manager_.requestsPerSecond));
  bucket.filled = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return true;
  }
  manager_.requestDropped();
  if (!bucket.warned) {
    // The flag is not reset while the bucket lives, so a client is logged once per connection;
    // clientLeft() drops the bucket.
    bucket.warned = true;
    log::warn("dropping server requests from client ", sender, ": more than ", manager_.requestsPerSecond,
              " a second (bursts of ", manager_.requestBurst, ")");
  }
  return false;
}

void HostSession::answerRequest(ConnectionId from, std::uint64_t sender, const RequestMessage& m) {
  // The token is taken before anything is looked up, so requests for missing objects count against
  // the limit too.
  if (!admitRequest(sender)) return;
  NetObject* object = objects_.find(m.objectId);
  if (!object) return;
  const auto& components = object->netComponents();
  if (m.component >= components.size()) {
    close(from, "server request names component " + std::to_string(m.component) + " of object " +
                    std::to_string(m.objectId) + ", which has " + std::to_string(components.size()));
    return;
  }
  NetComponent* c = components[m.component].get();
  if (!c) return;  // removed from the host's copy
  const ServerRequest* request = c->findServerRequest(m.requestId);
  if (!request) {
    close(from, "unknown server request " + std::to_string(m.requestId) + " on " + c->typeName());
    return;
  }
  // The request is refused but the connection stays open, because a client can send it just before
  // it learns that the object has a new owner.
  if (request->requireOwnership && sender != object->ownerClientId()) {
    log::error(kOwnershipRefusal);
    log::warn("refused server request ", m.requestId, " from client ", sender, ": object ", m.objectId,
              " belongs to client ", object->ownerClientId());
    return;
  }
  ByteReader reader(m.parameters);
  request->handler(reader, ServerRequestContext{sender});
  // Only the handler knows the layout of its parameters, so a bad field shows up once it has read
  // them.
  if (!reader.ok()) {
    close(from, "the parameters of server request " + std::to_string(m.requestId) + " are malformed" +
                    (*reader.failure() ? std::string(": ") + reader.failure() : std::string()));
  }
}

// ---- Sending ------------------------------------------------------------------------

void HostSession::deliverBatches() {
  Transport* t = transport();
  if (!t) return;
  for (Channel channel : {Channel::Reliable, Channel::Unreliable}) {
    if (batcher_.empty(channel)) continue;
    for (auto& [client, connection] : connectionOf_) {
      const std::vector<std::uint8_t>& batch = batcher_.batchFor(channel, client);
      // What is queued can differ from client to client, and a client with nothing to get is sent
      // no datagram.
      if (!batch.empty()) t->send(connection, channel, batch.data(), batch.size());
    }
  }
}

void HostSession::sendToClients(const NetMessage& message) {
  // The bytes are the same for everyone, so they are encoded once and sent to each connection.
  const auto bytes = MessageCodec::encode(message);
  Transport* t = transport();
  if (!t) return;
  for (auto& [client, connection] : connectionOf_) t->send(connection, Channel::Reliable, bytes.data(), bytes.size());
}

}  // namespace openride::net

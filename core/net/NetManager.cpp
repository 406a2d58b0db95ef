#include "core/net/NetManager.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/net/MessageCodec.h"
#include "core/net/NetComponent.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"
#include "core/scene/SceneObject.h"

namespace openride::net {

NetManager* NetManager::find() {
  return Engine::hasCurrent() ? Engine::current().service<NetManager>() : nullptr;
}

void NetManager::onCreate() {
  engine_ = &object().scene().engine();
  if (!engine_->service<NetManager>()) engine_->setService<NetManager>(this);
  receiveHook_ = engine_->addHook(Stage::NetworkReceive, [this](float) { receive(); });
  tickHook_ = engine_->addHook(Stage::NetworkTick, [this](float delta) { tick(delta); });
}

void NetManager::onDestroy() {
  shutdown();
  if (engine_) {
    engine_->removeHook(receiveHook_);
    engine_->removeHook(tickHook_);
    if (engine_->service<NetManager>() == this) engine_->setService<NetManager>(nullptr);
  }
}

Transport* NetManager::transport() const {
  if (transport_) return transport_;
  return getComponent<Transport>();
}

// ---- Starting and stopping --------------------------------------------------

bool NetManager::startHost() { return startListening(false); }
bool NetManager::startServer() { return startListening(true); }

bool NetManager::startListening(bool dedicated) {
  if (isRunning()) {
    log::error("NetManager on ", name(), " is already running");
    return false;
  }
  Transport* t = transport();
  if (!t) {
    log::error("NetManager on ", name(), " has no Transport beside it");
    return false;
  }
  if (!t->startHost()) {
    log::error("could not start the host: ", t->lastError());
    return false;
  }
  role_ = Role::Host;
  dedicated_ = dedicated;
  localClientId_ = kHostClientId;
  nextClientId_ = 1;
  tickAccumulator_ = 0;
  log::info("hosting on port ", t->boundPort());
  onServerStarted.invoke();
  if (!dedicated) {
    onClientStarted.invoke();
    onClientConnected.invoke(kHostClientId);
    spawnPlayerObject(kHostClientId);
  }
  return true;
}

bool NetManager::startClient() {
  if (isRunning()) {
    log::error("NetManager on ", name(), " is already running");
    return false;
  }
  Transport* t = transport();
  if (!t) {
    log::error("NetManager on ", name(), " has no Transport beside it");
    return false;
  }
  if (!t->startClient()) {
    log::error("could not start the client: ", t->lastError());
    return false;
  }
  role_ = Role::Client;
  welcomed_ = false;
  hostConnected_ = false;
  localClientId_ = kHostClientId;
  tickAccumulator_ = 0;
  onClientStarted.invoke();
  return true;
}

void NetManager::shutdown() {
  if (!isRunning()) return;
  const bool wasHost = role_ == Role::Host;
  const bool hadClient = !wasHost || !dedicated_;
  if (Transport* t = transport()) t->shutdown();
  stopLocal();
  if (wasHost) onServerStopped.invoke();
  if (hadClient) onClientStopped.invoke();
}

void NetManager::stopLocal() {
  // The session's objects end with it; detach them first so their onDestroy
  // does not try to tell peers that are already gone.
  std::vector<Ref<NetObject>> objects;
  for (auto& [id, ref] : objects_) objects.push_back(ref);
  objects_.clear();
  playerObjects_.clear();
  role_ = Role::Off;
  welcomed_ = false;
  hostConnected_ = false;
  clientOf_.clear();
  connectionOf_.clear();
  for (Ref<NetObject>& ref : objects) {
    if (NetObject* o = ref.get()) {
      o->clearSpawn();
      engine_->destroy(o->object());
    }
  }
}

std::vector<std::uint64_t> NetManager::connectedClients() const {
  std::vector<std::uint64_t> out;
  if (role_ == Role::Host) {
    if (!dedicated_) out.push_back(kHostClientId);
    for (auto& [id, connection] : connectionOf_) out.push_back(id);
  } else if (isConnectedClient()) {
    out.push_back(localClientId_);
  }
  return out;
}

// ---- Templates and objects ---------------------------------------------------

void NetManager::registerTemplate(const std::string& templateName, TemplateFactory factory) {
  templates_[templateName] = std::move(factory);
}

SceneObject* NetManager::instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    log::error("no network template named \"", templateName, "\" is registered");
    return nullptr;
  }
  SceneObject& made = it->second(*engine_);
  NetObject* netObject = made.getComponent<NetObject>();
  if (!netObject) {
    log::error("network template \"", templateName, "\" made ", made.name(), " without a NetObject on its root");
    engine_->destroy(made);
    return nullptr;
  }
  netObject->templateName = templateName;
  made.transform().setPositionAndRotation(position, rotation);
  return &made;
}

NetObject* NetManager::findObject(std::uint64_t objectId) const {
  auto it = objects_.find(objectId);
  return it == objects_.end() ? nullptr : it->second.get();
}

NetObject* NetManager::playerObject(std::uint64_t clientId) const {
  auto it = playerObjects_.find(clientId);
  return it == playerObjects_.end() ? nullptr : it->second.get();
}

std::vector<NetObject*> NetManager::spawnedObjects() const {
  std::vector<NetObject*> out;
  for (auto& [id, ref] : objects_) {
    if (NetObject* o = ref.get()) out.push_back(o);
  }
  return out;
}

void NetManager::spawnPlayerObject(std::uint64_t clientId) {
  if (playerTemplate.empty()) return;
  SceneObject* made = instantiate(playerTemplate);
  if (!made) return;
  made->getComponent<NetObject>()->spawnAsPlayerObject(clientId, true);
}

bool NetManager::spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene) {
  if (role_ != Role::Host) {
    log::error("cannot spawn ", object.name(), ": only the host spawns objects");
    return false;
  }
  if (object.isSpawned()) {
    log::error("cannot spawn ", object.name(), ": it is already spawned as object ", object.objectId());
    return false;
  }
  if (!hasTemplate(object.templateName)) {
    log::error("cannot spawn ", object.name(), ": its template \"", object.templateName,
               "\" is not registered with the NetManager, so clients could not build it");
    return false;
  }
  if (owner != kHostClientId && !connectionOf_.count(owner)) {
    log::error("cannot spawn ", object.name(), " for client ", owner, ": no such client is connected");
    return false;
  }
  const std::uint64_t id = nextObjectId_++;
  object.assignSpawn(*this, id, owner, playerObject, destroyWithScene);
  object.numberComponents();
  for (auto& c : object.netComponents()) {
    for (ReplicatedBase* v : c->variables()) v->clearDirty();  // the spawn carries them
  }
  objects_[id] = &object;
  if (playerObject) playerObjects_[owner] = &object;
  if (!destroyWithScene) engine_->keepAcrossLoads(object.object());
  for (auto& [client, connection] : connectionOf_) sendTo(connection, spawnMessage(object, client), Channel::Reliable);
  return true;
}

NetMessage NetManager::spawnMessage(NetObject& object, std::uint64_t forClient) const {
  NetMessage m;
  m.kind = MessageKind::Spawn;
  m.objectId = object.objectId();
  m.templateName = object.templateName;
  m.ownerClientId = object.ownerClientId();
  m.playerObject = object.isPlayerObject();
  m.destroyWithScene = object.destroyWithScene();
  m.position = object.transform().position();
  m.rotation = object.transform().rotation();
  const auto& components = object.netComponents();
  for (std::uint32_t ci = 0; ci < components.size(); ++ci) {
    NetComponent* c = components[ci].get();
    if (!c) continue;
    for (ReplicatedBase* v : c->variables()) {
      if (v->readPermission() == NetPermission::Owner && forClient != object.ownerClientId()) continue;
      ByteWriter w;
      v->writeValue(w);
      m.values.push_back({ci, v->index(), w.take()});
    }
  }
  return m;
}

bool NetManager::despawnObject(NetObject& object, bool destroyObject) {
  if (role_ != Role::Host) {
    log::error("cannot despawn ", object.name(), ": only the host despawns objects");
    return false;
  }
  objectDestroyed(object);
  object.clearSpawn();
  if (destroyObject) engine_->destroy(object.object());
  return true;
}

void NetManager::objectDestroyed(NetObject& object) {
  const std::uint64_t id = object.objectId();
  if (!objects_.erase(id)) return;
  for (auto it = playerObjects_.begin(); it != playerObjects_.end();) {
    it = it->second.get() == &object ? playerObjects_.erase(it) : std::next(it);
  }
  if (role_ != Role::Host) return;  // a client's copy went with its scene: the host decides
  NetMessage m;
  m.kind = MessageKind::Despawn;
  m.objectId = id;
  sendToClients(m, Channel::Reliable, ~std::uint64_t{0});
}

bool NetManager::changeOwnership(NetObject& object, std::uint64_t owner) {
  if (role_ != Role::Host) {
    log::error("cannot change the owner of ", object.name(), ": only the host does");
    return false;
  }
  if (owner != kHostClientId && !connectionOf_.count(owner)) {
    log::error("cannot give ", object.name(), " to client ", owner, ": no such client is connected");
    return false;
  }
  object.setOwner(owner);
  NetMessage m;
  m.kind = MessageKind::Ownership;
  m.objectId = object.objectId();
  m.ownerClientId = owner;
  sendToClients(m, Channel::Reliable, ~std::uint64_t{0});
  return true;
}

// ---- Server requests ----------------------------------------------------------

bool NetManager::sendServerRequest(NetComponent& component, const ServerRequest& request,
                                   const std::vector<std::uint8_t>& parameters) {
  NetObject* object = component.netObject();
  if (role_ == Role::Host) {
    ByteReader reader(parameters);
    request.handler(reader, ServerRequestContext{localClientId_});
    return true;
  }
  if (!hostConnected_ || !welcomed_) {
    log::error("server request ", request.id, " of ", component.name(), ": not connected to a host");
    return false;
  }
  const auto& components = object->netComponents();
  auto at = std::find(components.begin(), components.end(), Ref<NetComponent>(&component));
  if (at == components.end()) {
    log::error("server request ", request.id, ": ", component.name(), " is not a numbered component of its object");
    return false;
  }
  NetMessage m;
  m.kind = MessageKind::Request;
  m.objectId = object->objectId();
  m.component = static_cast<std::uint32_t>(at - components.begin());
  m.requestId = request.id;
  m.parameters = parameters;
  sendTo(hostConnection_, m, Channel::Reliable);
  return true;
}

// ---- Sending --------------------------------------------------------------------

void NetManager::sendTo(ConnectionId connection, const NetMessage& m, Channel channel) {
  const auto bytes = MessageCodec::encode(m);
  if (Transport* t = transport()) t->send(connection, channel, bytes.data(), bytes.size());
}

std::vector<ValueEntry> NetManager::filteredForReader(NetObject& object, const std::vector<ValueEntry>& values,
                                                      std::uint64_t reader) const {
  if (reader == object.ownerClientId()) return values;
  std::vector<ValueEntry> out;
  const auto& components = object.netComponents();
  for (const ValueEntry& e : values) {
    NetComponent* c = components[e.component].get();
    if (c && c->variables()[e.variable]->readPermission() == NetPermission::Owner) continue;
    out.push_back(e);
  }
  return out;
}

void NetManager::sendToClients(const NetMessage& m, Channel channel, std::uint64_t except, std::uint64_t,
                               bool filterReads) {
  for (auto& [client, connection] : connectionOf_) {
    if (client == except) continue;
    if (filterReads) {
      NetObject* object = findObject(m.objectId);
      if (!object) continue;
      NetMessage copy = m;
      copy.values = filteredForReader(*object, m.values, client);
      if (copy.values.empty()) continue;
      sendTo(connection, copy, channel);
    } else {
      sendTo(connection, m, channel);
    }
  }
}

void NetManager::tick(float) {
  if (!isRunning()) return;
  const double interval = 1.0 / std::max(1.0f, tickRate);
  tickAccumulator_ += engine_->time().unscaledDelta();
  // A long stall raises a few ticks, not a burst that would flood the link.
  tickAccumulator_ = std::min(tickAccumulator_, interval * 3);
  bool ticked = false;
  while (tickAccumulator_ >= interval && isRunning()) {
    tickAccumulator_ -= interval;
    onTick.invoke();
    ticked = true;
  }
  if (ticked && isRunning()) sendDirtyValues();
  if (Transport* t = transport(); t && isRunning()) t->flush();
}

void NetManager::sendDirtyValues() {
  if (role_ == Role::Client && !welcomed_) return;
  for (auto& [id, ref] : objects_) {
    NetObject* object = ref.get();
    if (!object) continue;
    NetMessage byChannel[2];
    const auto& components = object->netComponents();
    for (std::uint32_t ci = 0; ci < components.size(); ++ci) {
      NetComponent* c = components[ci].get();
      if (!c) continue;
      for (ReplicatedBase* v : c->variables()) {
        if (!v->dirty()) continue;
        v->clearDirty();
        ByteWriter w;
        v->writeValue(w);
        byChannel[static_cast<int>(v->channel())].values.push_back({ci, v->index(), w.take()});
      }
    }
    for (int channel = 0; channel < 2; ++channel) {
      NetMessage& m = byChannel[channel];
      if (m.values.empty()) continue;
      m.kind = MessageKind::Values;
      m.objectId = id;
      if (role_ == Role::Host) sendToClients(m, static_cast<Channel>(channel), ~std::uint64_t{0}, 0, true);
      else sendTo(hostConnection_, m, static_cast<Channel>(channel));
    }
  }
}

// ---- Receiving ---------------------------------------------------------------------

void NetManager::receive() {
  Transport* t = transport();
  if (!isRunning() || !t) return;
  std::vector<TransportEvent> events;
  t->poll(events);
  for (const TransportEvent& e : events) {
    if (!isRunning()) break;
    handle(e);
  }
}

void NetManager::handle(const TransportEvent& e) {
  switch (e.type) {
    case TransportEvent::Type::Connected:
      if (role_ == Role::Host) {
        clientJoined(e.connection);
      } else {
        hostConnection_ = e.connection;
        hostConnected_ = true;
      }
      return;
    case TransportEvent::Type::Disconnected:
      if (role_ == Role::Host) {
        auto it = clientOf_.find(e.connection);
        if (it != clientOf_.end()) {
          log::info("client ", it->second, " left: ", e.reason);
          clientLeft(it->second);
        }
      } else {
        hostLost(e.reason);
      }
      return;
    case TransportEvent::Type::Data:
      break;
  }
  DecodeResult decoded = MessageCodec::decode(e.data);
  if (!decoded.ok) {
    close(e.connection, decoded.error);
    return;
  }
  if (role_ == Role::Host) handleAtHost(e.connection, e.channel, decoded.message);
  else handleAtClient(decoded.message);
}

void NetManager::clientJoined(ConnectionId connection) {
  const std::uint64_t clientId = nextClientId_++;
  clientOf_[connection] = clientId;
  connectionOf_[clientId] = connection;
  NetMessage welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.clientId = clientId;
  sendTo(connection, welcome, Channel::Reliable);
  // A late joiner gets every object as it is now, oldest first.
  for (auto& [id, ref] : objects_) {
    if (NetObject* o = ref.get()) sendTo(connection, spawnMessage(*o, clientId), Channel::Reliable);
  }
  log::info("client ", clientId, " connected");
  onClientConnected.invoke(clientId);
  if (isRunning()) spawnPlayerObject(clientId);
}

void NetManager::clientLeft(std::uint64_t clientId) {
  auto at = connectionOf_.find(clientId);
  if (at == connectionOf_.end()) return;
  clientOf_.erase(at->second);
  connectionOf_.erase(at);
  onClientDisconnected.invoke(clientId);
  // What the client owned leaves with it.
  for (NetObject* o : spawnedObjects()) {
    if (o->ownerClientId() == clientId) despawnObject(*o, true);
  }
}

void NetManager::close(ConnectionId connection, const std::string& reason) {
  if (role_ == Role::Host) {
    auto it = clientOf_.find(connection);
    const std::uint64_t clientId = it == clientOf_.end() ? 0 : it->second;
    log::warn("closing the connection of client ", clientId, ": ", reason);
    if (Transport* t = transport()) t->disconnect(connection, reason);
    if (it != clientOf_.end()) clientLeft(clientId);
  } else {
    log::warn("closing the connection to the host: ", reason);
    if (Transport* t = transport()) t->disconnect(connection, reason);
    hostLost(reason);
  }
}

void NetManager::hostLost(const std::string& reason) {
  log::info("disconnected from the host: ", reason);
  const std::uint64_t id = localClientId_;
  if (Transport* t = transport()) t->shutdown();
  stopLocal();
  onClientDisconnected.invoke(id);
  onClientStopped.invoke();
}

void NetManager::handleAtHost(ConnectionId from, Channel channel, const NetMessage& m) {
  const std::uint64_t sender = clientOf_.count(from) ? clientOf_[from] : 0;
  if (!clientOf_.count(from)) return;
  if (m.kind == MessageKind::Values) {
    NetObject* object = findObject(m.objectId);
    if (!object) return;  // despawned while the values were on their way
    std::vector<ValueEntry> accepted;
    std::string error;
    if (!applyValues(*object, m.values, sender, true, true, &accepted, error)) {
      close(from, error);
      return;
    }
    if (accepted.empty()) return;
    NetMessage relay;
    relay.kind = MessageKind::Values;
    relay.objectId = m.objectId;
    relay.values = std::move(accepted);
    sendToClients(relay, channel, sender, 0, true);
    return;
  }
  if (m.kind == MessageKind::Request) {
    NetObject* object = findObject(m.objectId);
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
    if (request->requireOwnership && sender != object->ownerClientId()) {
      log::error(kOwnershipRefusal);
      log::warn("refused server request ", m.requestId, " from client ", sender, ": object ", m.objectId,
                " belongs to client ", object->ownerClientId());
      return;
    }
    ByteReader reader(m.parameters);
    request->handler(reader, ServerRequestContext{sender});
    if (!reader.ok()) close(from, "the parameters of server request " + std::to_string(m.requestId) + " are malformed");
    return;
  }
  close(from, "a client may not send messages of kind " + std::to_string(static_cast<int>(m.kind)));
}

void NetManager::handleAtClient(const NetMessage& m) {
  std::string error;
  switch (m.kind) {
    case MessageKind::Welcome:
      if (welcomed_) {
        close(hostConnection_, "a second Welcome");
        return;
      }
      welcomed_ = true;
      localClientId_ = m.clientId;
      log::info("connected as client ", m.clientId);
      onClientConnected.invoke(m.clientId);
      return;
    case MessageKind::Spawn:
      if (!receiveSpawn(m, error)) close(hostConnection_, error);
      return;
    case MessageKind::Despawn: {
      NetObject* object = findObject(m.objectId);
      if (!object) return;
      objectDestroyed(*object);
      object->clearSpawn();
      engine_->destroy(object->object());
      return;
    }
    case MessageKind::Values: {
      NetObject* object = findObject(m.objectId);
      if (!object) return;
      if (!applyValues(*object, m.values, kHostClientId, false, true, nullptr, error)) close(hostConnection_, error);
      return;
    }
    case MessageKind::Ownership: {
      NetObject* object = findObject(m.objectId);
      if (object) object->setOwner(m.ownerClientId);
      return;
    }
    case MessageKind::Request:
      close(hostConnection_, "the host sent a server request");
      return;
  }
}

bool NetManager::receiveSpawn(const NetMessage& m, std::string& error) {
  if (!welcomed_) {
    error = "a spawn before the Welcome";
    return false;
  }
  if (objects_.count(m.objectId)) {
    error = "object " + std::to_string(m.objectId) + " was spawned twice";
    return false;
  }
  SceneObject* made = instantiate(m.templateName, m.position, m.rotation);
  if (!made) {
    // The host runs content this build lacks; this object is skipped, the session goes on.
    log::error("the host spawned object ", m.objectId, " from template \"", m.templateName,
               "\", which this game does not have");
    return true;
  }
  NetObject* object = made->getComponent<NetObject>();
  object->assignSpawn(*this, m.objectId, m.ownerClientId, m.playerObject, m.destroyWithScene);
  object->numberComponents();
  objects_[m.objectId] = object;
  if (m.playerObject) playerObjects_[m.ownerClientId] = object;
  if (!m.destroyWithScene) engine_->keepAcrossLoads(*made);
  // The values a copy starts with are its initial values, not changes.
  return applyValues(*object, m.values, kHostClientId, false, false, nullptr, error);
}

bool NetManager::applyValues(NetObject& object, const std::vector<ValueEntry>& values, std::uint64_t sender,
                             bool checkWriter, bool notify, std::vector<ValueEntry>* accepted, std::string& error) {
  const auto& components = object.netComponents();
  for (const ValueEntry& e : values) {
    if (e.component >= components.size()) {
      error = "value for component " + std::to_string(e.component) + " of object " +
              std::to_string(object.objectId()) + ", which has " + std::to_string(components.size());
      return false;
    }
    NetComponent* c = components[e.component].get();
    if (!c) continue;  // removed from this copy (owner-only parts)
    if (e.variable >= c->variables().size()) {
      error = "value for variable " + std::to_string(e.variable) + " of " + c->typeName() + ", which has " +
              std::to_string(c->variables().size());
      return false;
    }
    ReplicatedBase* v = c->variables()[e.variable];
    if (checkWriter && v->writePermission() == NetPermission::Owner && sender != object.ownerClientId()) {
      log::warn("refused a write to variable ", e.variable, " of ", c->typeName(), " on object ", object.objectId(),
                " from client ", sender, ": it does not own the object");
      continue;
    }
    ByteReader reader(e.bytes);
    if (!v->readValue(reader, notify)) {
      error = "a bad value for variable " + std::to_string(e.variable) + " of " + c->typeName();
      return false;
    }
    if (accepted) {
      ByteWriter w;
      v->writeValue(w);
      accepted->push_back({e.component, e.variable, w.take()});
    }
  }
  return true;
}

}  // namespace openride::net

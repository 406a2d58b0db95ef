#include "core/net/NetManager.h"

#include "core/scene/Template.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/net/MessageCodec.h"
#include "core/net/NetComponent.h"
#include "core/net/NetObject.h"
#include "core/net/ObjectReplication.h"
#include "core/net/Replicated.h"
#include "core/scene/SceneObject.h"

namespace openride::net {

namespace {
/// `except` for a message every client gets.
constexpr std::uint64_t kNobody = ~std::uint64_t{0};
}  // namespace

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
  return component<Transport>();
}

// ---- Starting and stopping --------------------------------------------------

bool NetManager::startHost() { return startListening(false); }
bool NetManager::startServer() { return startListening(true); }

Transport* NetManager::idleTransport() const {
  if (isRunning()) {
    log::error("NetManager on ", name(), " is already running");
    return nullptr;
  }
  Transport* t = transport();
  if (!t) log::error("NetManager on ", name(), " has no Transport beside it");
  return t;
}

bool NetManager::startListening(bool dedicated) {
  Transport* t = idleTransport();
  if (!t) return false;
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
  Transport* t = idleTransport();
  if (!t) return false;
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

bool NetManager::hasTemplate(const std::string& name) const {
  if (templates_.count(name) != 0) return true;
  return findTemplate(name).ok();
}

SceneObject* NetManager::instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation) {
  auto it = templates_.find(templateName);
  SceneObject* fromFile = nullptr;
  if (it == templates_.end()) {
    auto made = openride::instantiate(templateName, position, rotation);
    if (!made) log::error(made.error().message);
    fromFile = made ? made.value() : nullptr;
    if (!fromFile) {
      log::error("no network template named \"", templateName, "\" is registered or in the content folder");
      return nullptr;
    }
  }
  SceneObject& made = fromFile ? *fromFile : it->second(*engine_);
  NetObject* netObject = made.component<NetObject>();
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
  made->component<NetObject>()->spawnAsPlayerObject(clientId, true);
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
  m.values = ObjectReplication::currentValues(object, forClient);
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
  sendToClients(m, Channel::Reliable, kNobody);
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
  sendToClients(m, Channel::Reliable, kNobody);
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

void NetManager::sendToClients(const NetMessage& m, Channel channel, std::uint64_t except) {
  NetObject* object = m.values.empty() ? nullptr : findObject(m.objectId);
  const bool sameForAll = !object || !ObjectReplication::anyOwnerOnly(*object, m.values);
  // The common case encodes once for every client.
  const auto shared = sameForAll ? MessageCodec::encode(m) : std::vector<std::uint8_t>{};
  Transport* t = transport();
  for (auto& [client, connection] : connectionOf_) {
    if (client == except || !t) continue;
    if (sameForAll) {
      t->send(connection, channel, shared.data(), shared.size());
      continue;
    }
    NetMessage copy = m;
    copy.values = ObjectReplication::visibleTo(*object, m.values, client);
    if (!copy.values.empty()) sendTo(connection, copy, channel);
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
    std::vector<ValueEntry> byChannel[2];
    ObjectReplication::takeChanged(*object, byChannel);
    for (int channel = 0; channel < 2; ++channel) {
      if (byChannel[channel].empty()) continue;
      NetMessage m;
      m.kind = MessageKind::Values;
      m.objectId = id;
      m.values = std::move(byChannel[channel]);
      if (role_ == Role::Host) sendToClients(m, static_cast<Channel>(channel), kNobody);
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
    auto applied = ObjectReplication::apply(*object, m.values, sender, true, true);
    if (!applied.ok) {
      close(from, applied.error);
      return;
    }
    if (applied.accepted.empty()) return;
    NetMessage relay;
    relay.kind = MessageKind::Values;
    relay.objectId = m.objectId;
    relay.values = std::move(applied.accepted);
    sendToClients(relay, channel, sender);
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
      auto applied = ObjectReplication::apply(*object, m.values, kHostClientId, false, true);
      if (!applied.ok) close(hostConnection_, applied.error);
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
  NetObject* object = made->component<NetObject>();
  object->assignSpawn(*this, m.objectId, m.ownerClientId, m.playerObject, m.destroyWithScene);
  object->numberComponents();
  objects_[m.objectId] = object;
  if (m.playerObject) playerObjects_[m.ownerClientId] = object;
  if (!m.destroyWithScene) engine_->keepAcrossLoads(*made);
  // The values a copy starts with are its initial values, not changes.
  auto applied = ObjectReplication::apply(*object, m.values, kHostClientId, false, false);
  error = applied.error;
  return applied.ok;
}

}  // namespace openride::net

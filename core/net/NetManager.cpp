/*
 * Runs at most one session at a time and passes calls from the game and from NetObjects on to it,
 * with a default answer when there is none. A set session_ is what counts as running. Two engine
 * hooks drive each frame: receive hands transport events to the session, and tick raises onTick
 * and sends changed values. An ending session calls sessionEnded, which parks it in
 * endedSessions_. Code called from here may end the session, so the loops check it again.
 */
#include "core/net/NetManager.h"

#include "core/reflect/SceneFiles.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/net/ClientSession.h"
#include "core/net/HostSession.h"
#include "core/net/NetObject.h"
#include "core/scene/SceneObject.h"

namespace openride::net {

NetManager::NetManager() = default;
NetManager::~NetManager() = default;

NetManager* NetManager::find() {
  return Engine::hasCurrent() ? Engine::current().service<NetManager>() : nullptr;
}

// A manager created while another holds the service leaves that one in place, but still runs its
// own hooks.
void NetManager::onCreate() {
  engine_ = &object().scene().engine();
  if (!engine_->service<NetManager>()) engine_->setService<NetManager>(this);
  receiveHook_ = engine_->addHook(Stage::NetworkReceive, [this](float) { receive(); });
  tickHook_ = engine_->addHook(Stage::NetworkTick, [this](float delta) { tick(delta); });
}

// engine_ is null if onCreate never ran. The service is cleared only when it is this manager, so
// destroying a second one leaves the first findable.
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

bool NetManager::startHost() { return begin(std::make_unique<HostSession>(*this, *engine_, true)); }
bool NetManager::startServer() { return begin(std::make_unique<HostSession>(*this, *engine_, false)); }
bool NetManager::startClient() { return begin(std::make_unique<ClientSession>(*this, *engine_)); }

Transport* NetManager::idleTransport() const {
  if (isRunning()) {
    log::error("NetManager on ", name(), " is already running");
    return nullptr;
  }
  Transport* t = transport();
  if (!t) log::error("NetManager on ", name(), " has no Transport beside it");
  return t;
}

// The session is stored only after a successful open, so a failure leaves the manager idle and
// frees the session on return. It must be stored before start, because handlers of the start
// events may ask this manager about the running session.
bool NetManager::begin(std::unique_ptr<NetSession> session) {
  Transport* t = idleTransport();
  if (!t) return false;
  if (Result<Done> opened = session->open(*t); !opened) {
    log::error(opened.error().message);
    return false;
  }
  tickAccumulator_ = 0;
  session_ = std::move(session);
  session_->start();
  return true;
}

// session_ is not reset here: the session leaves through sessionEnded, so its code still on the
// stack stays valid.
void NetManager::shutdown() {
  if (session_) session_->shutdown();
}

// Moving the pointer out makes isRunning false at once. A session that is no longer the current
// one is ignored, so it cannot drop its replacement.
void NetManager::sessionEnded(NetSession& session) {
  if (session_.get() == &session) endedSessions_.push_back(std::move(session_));
}

// ---- What the session knows ------------------------------------------------------

bool NetManager::isHost() const { return session_ && session_->isHost(); }
bool NetManager::isClient() const { return session_ && session_->isClient(); }
bool NetManager::isConnectedClient() const { return session_ && session_->isConnectedClient(); }
std::uint64_t NetManager::localClientId() const { return session_ ? session_->localClientId() : kHostClientId; }
ConnectionId NetManager::hostConnection() const { return session_ ? session_->hostConnection() : 0; }

std::vector<std::uint64_t> NetManager::connectedClients() const {
  return session_ ? session_->connectedClients() : std::vector<std::uint64_t>{};
}

// ---- Templates and objects ---------------------------------------------------

void NetManager::registerTemplate(const std::string& templateName, TemplateFactory factory) {
  templates_[templateName] = std::move(factory);
}

bool NetManager::hasTemplate(const std::string& name) const {
  if (templates_.count(name) != 0) return true;
  std::string error;
  return Content::templateJson(name, error) != nullptr;
}

// A registered factory wins over a template file of the same name. The pose is set at the end
// because a factory is not given one. Without a NetObject on its root the copy cannot be spawned,
// so it is destroyed again.
SceneObject* NetManager::instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation) {
  auto it = templates_.find(templateName);
  SceneObject* fromFile = nullptr;
  if (it == templates_.end()) {
    fromFile = openride::instantiate(templateName, position, rotation);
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
  return session_ ? session_->objects().find(objectId) : nullptr;
}

NetObject* NetManager::playerObject(std::uint64_t clientId) const {
  return session_ ? session_->objects().playerObject(clientId) : nullptr;
}

std::vector<NetObject*> NetManager::spawnedObjects() const {
  return session_ ? session_->objects().all() : std::vector<NetObject*>{};
}

bool NetManager::spawnObject(NetObject& object, std::uint64_t owner, bool playerObject, bool destroyWithScene) {
  return session_ ? session_->spawnObject(object, owner, playerObject, destroyWithScene)
                  : NetSession::refuseSpawn(object);
}

bool NetManager::despawnObject(NetObject& object, bool destroyObject) {
  return session_ ? session_->despawnObject(object, destroyObject) : NetSession::refuseDespawn(object);
}

bool NetManager::changeOwnership(NetObject& object, std::uint64_t owner) {
  return session_ ? session_->changeOwnership(object, owner) : NetSession::refuseOwnerChange(object);
}

void NetManager::objectDestroyed(NetObject& object) {
  if (session_) session_->objectDestroyed(object);
}

bool NetManager::sendServerRequest(NetComponent& component, const ServerRequest& request,
                                   const std::vector<std::uint8_t>& parameters) {
  return session_ ? session_->sendServerRequest(component, request, parameters)
                  : NetSession::refuseRequest(component, request);
}

// ---- Each frame ------------------------------------------------------------------

void NetManager::receive() {
  // Comes before the early return, so the last session is freed even when no new one starts.
  endedSessions_.clear();
  Transport* t = transport();
  if (!session_ || !t) return;
  std::vector<TransportEvent> events;
  t->poll(events);
  // Comparing addresses is enough: an ended session stays allocated until the next receive, so a
  // replacement cannot get the same address.
  NetSession* session = session_.get();
  for (const TransportEvent& e : events) {
    // A session that ended (or was replaced) while handling gets no more events.
    if (session_.get() != session) break;
    session->handle(e);
  }
}

// At tickRate 30 the interval is about 0.033 s: from zero, a 0.02 s frame raises no tick, and a
// second one makes 0.04 s, which raises one and keeps about 0.007 s. Rates below 1 count as 1.
// Unscaled time is used instead of the hook's delta.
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
  // Sent once after the loop, so a frame with several ticks sends only the final values. An onTick
  // handler may have shut the session down, hence the second check.
  if (ticked && isRunning()) session_->sendChangedValues();
  // Flushed every frame, with or without a tick, so messages sent between ticks need not wait for
  // the next one.
  if (Transport* t = transport(); t && isRunning()) t->flush();
}

}  // namespace openride::net

/*
 * Links a component and its replicated variables to the NetObject above it in the scene. Variables
 * register themselves with their owner as they are constructed, and questions of ownership,
 * spawning and role go through netObject(), each with an answer of its own when there is none.
 * Server requests are defined by id and then either sent through the manager or answered on the
 * spot, so the same game code runs with or without a session.
 */
#include "core/net/NetComponent.h"

#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"

namespace openride::net {

ReplicatedBase::ReplicatedBase(NetComponent* owner, NetPermission read, NetPermission write, Channel channel)
    : owner_(owner), read_(read), write_(write), channel_(channel) {
  // The owner's variable list must already exist at this point, and the order of construction
  // decides each variable's index.
  owner_->registerVariable(this);
}

bool ReplicatedBase::mayWrite() const {
  if (write_ == NetPermission::Everyone || owner_->isOwner()) return true;
  log::warn("refused a write to variable ", index_, " of ", owner_->typeName(), " on ", owner_->name(),
            ": this peer does not own object ", owner_->objectId());
  return false;
}

void ReplicatedBase::refuseUnsendable(const char* why) const {
  log::error("refused a write to variable ", index_, " of ", owner_->typeName(), " on ", owner_->name(),
             ": it holds ", why, ", which no peer would accept");
}

void NetComponent::registerVariable(ReplicatedBase* variable) {
  // The index is the position in the list, so peers must register the same variables in the same
  // order for it to name the same one everywhere.
  variable->setIndex(static_cast<std::uint32_t>(variables_.size()));
  variables_.push_back(variable);
}

NetObject* NetComponent::netObject() const {
  // Only a hit is kept. A component without a NetObject searches its parents again on each call,
  // so it finds one that is added later.
  if (NetObject* cached = netObject_.get()) return cached;
  NetObject* found = componentInParents<NetObject>();
  netObject_ = found;
  return found;
}

NetManager* NetComponent::netManager() const {
  NetObject* o = netObject();
  return o ? o->manager() : NetManager::find();
}

bool NetComponent::isOwner() const {
  NetObject* o = netObject();
  // Without a NetObject the component counts as owned, so mayWrite() lets local code write freely.
  return !o || o->isOwner();
}

bool NetComponent::isHost() const {
  NetObject* o = netObject();
  if (o) return o->isHost();
  NetManager* m = NetManager::find();
  // With no session running, this peer acts as the host, whereas isClient() is false in that case.
  return !m || !m->isRunning() || m->isHost();
}

bool NetComponent::isClient() const {
  NetManager* m = netManager();
  return m && m->isRunning() && m->isClient();
}

std::uint64_t NetComponent::ownerClientId() const {
  NetObject* o = netObject();
  return o ? o->ownerClientId() : 0;
}

std::uint64_t NetComponent::objectId() const {
  NetObject* o = netObject();
  // The host numbers objects from 1, so 0 is never the id of an object it spawned.
  return o ? o->objectId() : 0;
}

bool NetComponent::isSpawned() const {
  NetObject* o = netObject();
  return o && o->isSpawned();
}

void NetComponent::defineServerRequest(std::uint32_t id, ServerRequest::Handler handler, bool requireOwnership) {
  for (ServerRequest& r : requests_) {
    if (r.id == id) {
      // Defining an id again replaces its handler in place, so an id occurs only once in the list.
      r.handler = std::move(handler);
      r.requireOwnership = requireOwnership;
      return;
    }
  }
  requests_.push_back({id, requireOwnership, std::move(handler)});
}

const ServerRequest* NetComponent::findServerRequest(std::uint32_t id) const {
  for (const ServerRequest& r : requests_) {
    // The pointer leads into the vector and is good only until defineServerRequest() adds another
    // request.
    if (r.id == id) return &r;
  }
  return nullptr;
}

bool NetComponent::sendServerRequest(std::uint32_t id, const ByteWriter& parameters) {
  const ServerRequest* request = findServerRequest(id);
  if (!request) {
    log::error("server request ", id, " is not defined on ", typeName(), " of ", name());
    return false;
  }
  // This spares a trip that would end in refusal; the host checks ownership again for itself when
  // a client's request arrives.
  if (request->requireOwnership && !isOwner()) {
    log::error(kOwnershipRefusal);
    return false;
  }
  NetManager* manager = netManager();
  NetObject* object = netObject();
  if (!manager || !manager->isRunning() || !object || !object->isSpawned()) {
    // A pure client must not run the handler itself, so it gets an error instead of a local
    // answer.
    if (manager && manager->isRunning() && !manager->isHost()) {
      log::error("server request ", id, " of ", name(), ": the object is not spawned, so the host cannot know it");
      return false;
    }
    // No session, or a host's own unspawned object: the request is answered here.
    ByteReader reader(parameters.bytes());
    request->handler(reader, ServerRequestContext{manager && manager->isRunning() ? manager->localClientId() : 0});
    return true;
  }
  return manager->sendServerRequest(*this, *request, parameters.bytes());
}

}  // namespace openride::net

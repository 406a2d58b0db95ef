/*
 * Does the part of a session that both roles share and leaves the rest to virtual calls. Incoming
 * events enter through handle, which decodes data and passes it to received; outgoing messages are
 * encoded in send. Objects join the session through adopt and leave together in end.
 */
#include "core/net/NetSession.h"

#include "core/log/Log.h"
#include "core/net/MessageCodec.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/ObjectReplication.h"
#include "core/scene/Engine.h"

namespace openride::net {

bool NetSession::refuseSpawn(NetObject& object) {
  log::error("cannot spawn ", object.name(), ": only the host spawns objects");
  return false;
}

bool NetSession::refuseDespawn(NetObject& object) {
  log::error("cannot despawn ", object.name(), ": only the host despawns objects");
  return false;
}

bool NetSession::refuseOwnerChange(NetObject& object) {
  log::error("cannot change the owner of ", object.name(), ": only the host does");
  return false;
}

bool NetSession::refuseRequest(NetComponent& component, const ServerRequest& request) {
  log::error("server request ", request.id, " of ", component.name(), ": not connected to a host");
  return false;
}

Transport* NetSession::transport() const { return manager_.transport(); }

// Only Data leaves the switch and reaches the decoder; the other two types carry no message.
void NetSession::handle(const TransportEvent& e) {
  switch (e.type) {
    case TransportEvent::Type::Connected:
      connected(e.connection);
      return;
    case TransportEvent::Type::Disconnected:
      disconnected(e.connection, e.reason);
      return;
    case TransportEvent::Type::Data:
      break;
  }
  Result<NetMessage> decoded = MessageCodec::decode(e.data);
  if (!decoded) {
    close(e.connection, decoded.error().message);
    return;
  }
  received(e.connection, e.channel, decoded.value());
}

// Returns before gathering when not ready, so no change is collected that could not be sent.
// Delivery must come before clear, which empties the batcher for the next tick.
void NetSession::sendChangedValues() {
  if (!readyToSend()) return;
  for (NetObject* object : objects_.all()) batcher_.addChanged(*object);
  deliverBatches();
  batcher_.clear();
}

void NetSession::send(ConnectionId connection, const NetMessage& message, Channel channel) {
  const auto bytes = MessageCodec::encode(message);
  Transport* t = transport();
  if (!t) return;
  // A peer that left this frame is not a fault of the session: its Disconnected event follows.
  if (Result<Done> sent = t->send(connection, channel, bytes.data(), bytes.size()); !sent) log::debug(sent.message());
}

// The id and the component numbers are set before objects_ records the object, so it is complete
// once it can be looked up.
void NetSession::adopt(NetObject& object, std::uint64_t objectId, std::uint64_t owner, bool playerObject,
                       bool destroyWithScene) {
  object.assignSpawn(manager_, objectId, owner, playerObject, destroyWithScene);
  object.numberComponents();
  objects_.add(object);
  if (!destroyWithScene) engine_.keepAcrossLoads(object.object());
}

// sessionEnded comes last: from then on the manager counts as idle, while this session stays
// allocated so that its caller can still raise the stop events.
void NetSession::end() {
  if (Transport* t = transport()) t->shutdown();
  objects_.endAll(engine_);
  ended_ = true;
  manager_.sessionEnded(*this);
}

}  // namespace openride::net

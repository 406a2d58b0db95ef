#pragma once
// Base of the game components that live on a replicated object. It answers
// who owns the object and whether this peer is the host, holds the
// component's replicated variables in declaration order and its server
// requests. With no network session running, everything is owned locally and
// this peer counts as the host, which is what the single-player game relies on.
#include <cstdint>
#include <vector>

#include "core/net/ByteWriter.h"
#include "core/net/ServerRequest.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::net {

class NetManager;
class NetObject;
class ReplicatedBase;

class NetComponent : public Component {
 public:
  bool isOwner() const;
  /// This peer runs the host (also true with no session).
  bool isHost() const;
  bool isServer() const { return isHost(); }
  bool isClient() const;
  std::uint64_t ownerClientId() const;
  std::uint64_t objectId() const;
  bool isSpawned() const;
  /// The NetObject on this object or its nearest ancestor; null when there is none.
  NetObject* netObject() const;
  NetManager* netManager() const;

  /// Registers a request this component answers on the host.
  void defineServerRequest(std::uint32_t id, ServerRequest::Handler handler, bool requireOwnership = true);
  /// Sends a request to the host (run at once when this peer is the host).
  /// False when refused: not the owner of an object whose request requires it,
  /// an unknown request, or a session with this object not spawned.
  bool sendServerRequest(std::uint32_t id, const ByteWriter& parameters = ByteWriter{});
  const ServerRequest* findServerRequest(std::uint32_t id) const;

  const std::vector<ReplicatedBase*>& variables() const { return variables_; }
  /// Called by each Replicated<T> member as it is constructed.
  void registerVariable(ReplicatedBase* variable);

 private:
  std::vector<ReplicatedBase*> variables_;
  std::vector<ServerRequest> requests_;
  mutable Ref<NetObject> netObject_;
};

}  // namespace openride::net

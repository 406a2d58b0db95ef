#pragma once
// A server request: a message from a peer to the host about one networked
// component, named by a 32-bit identifier and carrying packed parameters.
// The game's requests all require the sender to own the object; one that does
// not is refused on the sender and again on the host.
#include <cstdint>
#include <functional>

#include "core/net/ByteReader.h"

namespace openride::net {

/// Logged (as an error) wherever a request from a non-owner is refused.
inline constexpr const char* kOwnershipRefusal = "Only the owner can invoke a ServerRpc that requires ownership!";

struct ServerRequestContext {
  /// Client id of the peer that sent the request (the host's own is 0).
  std::uint64_t senderClientId = 0;
};

struct ServerRequest {
  using Handler = std::function<void(ByteReader& parameters, const ServerRequestContext& context)>;
  std::uint32_t id = 0;
  bool requireOwnership = true;
  Handler handler;
};

}  // namespace openride::net

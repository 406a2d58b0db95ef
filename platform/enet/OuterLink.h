#pragma once
// The socket that faces the network, under the DatagramBridge: a plain UDP
// socket, or (for relay connections) the relay's datagram socket. Peers are
// opaque 64-bit keys: an IPv4 address and port, or a relay connection id.
#include <cstddef>
#include <cstdint>

#include "core/net/Transport.h"

namespace openride::enet {

class OuterLink {
 public:
  virtual ~OuterLink() = default;
  virtual bool send(std::uint64_t peer, const std::uint8_t* data, std::size_t size) = 0;
  /// One datagram into `buffer`: its size, 0 when none is waiting, -1 on an error (skip it).
  virtual int receive(std::uint64_t& peer, std::uint8_t* buffer, std::size_t capacity) = 0;
  /// Keeps the link alive while idle (the relay frees silent bindings); called every poll.
  virtual void service() {}
  /// Puts on the wire what send() queued, for a link that sends in batches.
  virtual void flushSends() {}
  const net::TransportStats& stats() const { return stats_; }

 protected:
  net::TransportStats stats_;
};

}  // namespace openride::enet

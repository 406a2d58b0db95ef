#pragma once
// A non-blocking UDP socket as the DatagramBridge's outer link.
#include <string>

#include <enet/enet.h>

#include "core/time/Result.h"
#include "platform/enet/OuterLink.h"

namespace openride::enet {

class UdpLink : public OuterLink {
 public:
  ~UdpLink() override;
  /// Binds `address` (empty for any) and `port` (0 for a free one).
  Result<Done> open(const std::string& address, std::uint16_t port);
  std::uint16_t boundPort() const { return boundPort_; }

  static std::uint64_t keyOf(const ENetAddress& a) { return (std::uint64_t(a.host) << 16) | a.port; }
  static ENetAddress addressOf(std::uint64_t key) {
    ENetAddress a;
    a.host = static_cast<enet_uint32>(key >> 16);
    a.port = static_cast<enet_uint16>(key & 0xffff);
    return a;
  }

  bool send(std::uint64_t peer, const std::uint8_t* data, std::size_t size) override;
  int receive(std::uint64_t& peer, std::uint8_t* buffer, std::size_t capacity) override;

 private:
  ENetSocket socket_ = ENET_SOCKET_NULL;
  std::uint16_t boundPort_ = 0;
};

}  // namespace openride::enet

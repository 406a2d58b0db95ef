#pragma once
// A non-blocking UDP socket as the DatagramBridge's outer link. It reads and
// writes in batches (one system call for many datagrams): receive() hands
// out what one read brought in, and send() queues until flushSends(), which
// the bridge calls at the end of every pump.
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <string>
#include <vector>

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
  void flushSends() override;

 private:
  /// Datagrams one system call reads or writes at most.
  static constexpr std::size_t kBatch = 32;
  /// Largest datagram read (bytes); a longer one is dropped as the bridge would drop it.
  static constexpr std::size_t kSlot = 4096;

  void readBatch();

  ENetSocket socket_ = ENET_SOCKET_NULL;
  std::uint16_t boundPort_ = 0;

  // Reading: what the last read brought, handed out one at a time.
  std::vector<std::uint8_t> inSlots_ = std::vector<std::uint8_t>(kBatch * kSlot);
  std::array<mmsghdr, kBatch> inHeaders_{};
  std::array<iovec, kBatch> inVectors_{};
  std::array<sockaddr_in, kBatch> inFrom_{};
  std::size_t inCount_ = 0;
  std::size_t inNext_ = 0;

  // Writing: queued datagrams, their bytes one after the other.
  std::vector<std::uint8_t> outBytes_;
  std::vector<std::size_t> outSizes_;
  std::vector<sockaddr_in> outTo_;
  std::array<mmsghdr, kBatch> outHeaders_{};
  std::array<iovec, kBatch> outVectors_{};
};

}  // namespace openride::enet

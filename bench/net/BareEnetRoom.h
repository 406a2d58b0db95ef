#pragma once
// The yardstick of the room benchmark: a bare ENet host and its clients on
// loopback, nothing between ENet and its sockets, sending each tick the
// payload bytes the game's session sent. What the session costs beyond this
// is the price of its framing, its bridge and its bookkeeping. (Its sockets
// have no tap, so ENet's socket calls, which platform/enet answers in this
// process, go straight to the kernel as the library's own would.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

namespace openride::bench {

class BareEnetRoom {
 public:
  BareEnetRoom() = default;
  ~BareEnetRoom();
  BareEnetRoom(const BareEnetRoom&) = delete;
  BareEnetRoom& operator=(const BareEnetRoom&) = delete;

  /// A host and `clients` connected clients; false when they did not all connect in time.
  bool open(int clients);
  /// One more client; the seconds until it is connected (negative when it never was).
  double join(double timeoutSeconds = 10);
  /// Each client sends its share: `reliable` and `unreliable` bytes, one packet each when not 0.
  void clientsTick(std::size_t reliable, std::size_t unreliable);
  /// The host sends every client `reliable` and `unreliable` bytes and services its traffic.
  void hostTick(std::size_t reliable, std::size_t unreliable);
  /// Bytes the host put on the wire, with the IP and UDP headers.
  std::uint64_t hostWireBytesSent() const;
  std::uint64_t hostDatagramsSent() const { return host_->totalSentPackets; }
  std::size_t clientCount() const { return clients_.size(); }

 private:
  static void service(ENetHost* host);
  void serviceClients();

  ENetHost* host_ = nullptr;
  std::vector<ENetPeer*> hostPeers_;
  std::vector<ENetHost*> clients_;
  std::vector<ENetPeer*> clientPeers_;
  std::vector<std::uint8_t> payload_;
};

}  // namespace openride::bench

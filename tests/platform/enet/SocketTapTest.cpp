// ENet's socket calls in this process, on loopback UDP: a tapped socket's
// datagrams go to its tap and never to the kernel, and every other ENet
// socket still speaks plain UDP, as the library's own calls would.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/enet/SocketTap.h"

namespace openride::enet {
namespace {

/// Keeps what ENet sends through it; hands ENet nothing.
class RecordingTap : public SocketTap {
 public:
  int fromEnet(const ENetAddress& to, const ENetBuffer* buffers, std::size_t count) override {
    std::vector<std::uint8_t> datagram;
    for (std::size_t i = 0; i < count; ++i) {
      const auto* piece = static_cast<const std::uint8_t*>(buffers[i].data);
      datagram.insert(datagram.end(), piece, piece + buffers[i].dataLength);
    }
    sentTo.push_back(to.port);
    sent.push_back(std::move(datagram));
    return static_cast<int>(sent.back().size());
  }
  int toEnet(ENetAddress&, ENetBuffer&) override { return 0; }

  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<std::uint16_t> sentTo;
};

struct Hosts {
  ENetHost* listener = nullptr;
  ENetHost* caller = nullptr;

  Hosts() {
    ENetAddress at;
    enet_address_set_host_ip(&at, "127.0.0.1");
    at.port = 0;
    listener = enet_host_create(&at, 4, 1, 0, 0);
    caller = enet_host_create(nullptr, 1, 1, 0, 0);
  }
  ~Hosts() {
    if (caller) enet_host_destroy(caller);
    if (listener) enet_host_destroy(listener);
  }
  ENetAddress listenerAddress() const {
    ENetAddress a = listener->address;
    enet_address_set_host_ip(&a, "127.0.0.1");
    return a;
  }
  /// Services both for up to `seconds`; whether the listener saw a connection.
  bool listenerConnects(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      ENetEvent e;
      while (enet_host_service(caller, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
      while (enet_host_service(listener, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) return true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST(SocketTap, ATappedSocketsDatagramsGoToItsTapAndOthersSpeakPlainUdp) {
  ASSERT_TRUE(socketTapsWork()) << socketTapsWork().error().message;
  ASSERT_EQ(enet_initialize(), 0);
  Hosts hosts;
  ASSERT_TRUE(hosts.listener && hosts.caller);

  RecordingTap tap;
  tapSocket(hosts.caller->socket, &tap);
  const ENetAddress listener = hosts.listenerAddress();
  ASSERT_NE(enet_host_connect(hosts.caller, &listener, 1, 0), nullptr);
  EXPECT_FALSE(hosts.listenerConnects(0.3)) << "a tapped socket's connect reached the network";
  ASSERT_FALSE(tap.sent.empty());
  EXPECT_EQ(tap.sentTo.front(), hosts.listener->address.port);

  // Untapped, the caller's next try of the same connect goes out as plain UDP.
  tapSocket(hosts.caller->socket, nullptr);
  const std::size_t seen = tap.sent.size();
  EXPECT_TRUE(hosts.listenerConnects(5)) << "untapped ENet sockets no longer carry datagrams";
  EXPECT_EQ(tap.sent.size(), seen);
}

}  // namespace
}  // namespace openride::enet

// ENet's acknowledgements on loopback UDP, plain and encrypted: they ride in
// the datagram a peer's tick sends, and when a peer has nothing to send they
// still go out, so its partner never sends a reliable message twice.
#include <gtest/gtest.h>

#include "tests/platform/enet/NetTestWorld.h"

namespace openride::nettest {
namespace {

struct Room {
  sodium::SodiumCipherSuite cipher;
  Peer host{&cipher}, client{&cipher};
  std::vector<Peer*> both{&host, &client};

  explicit Room(bool encrypted) {
    DirectConnectionData listen;
    listen.address = "127.0.0.1";
    listen.port = 0;
    listen.connectionType = encrypted ? kEncryptedConnectionType : "";
    host.engine.makeCurrent();
    host.transport->setDirectConnectionData(listen);
    DirectConnectionData to = listen;
    if (!host.manager->startHost()) return;
    to.port = host.transport->boundPort();
    client.engine.makeCurrent();
    client.transport->setDirectConnectionData(to);
    client.manager->startClient();
  }

  bool ready() {
    return runUntil(both, [&] {
      return host.bikeOf(0) && host.bikeOf(1) && client.bikeOf(0) && client.bikeOf(1) &&
             client.bikeOf(1)->isOwner();
    });
  }

  /// Frames of one network tick each, as a game whose frame rate is its tick
  /// rate runs; `hostRides`: the host's bike changes each frame too. The
  /// datagrams each side sent meanwhile.
  std::pair<std::uint64_t, std::uint64_t> ride(int frames, bool hostRides) {
    const std::uint64_t hostBefore = host.transport->stats().datagramsSent;
    const std::uint64_t clientBefore = client.transport->stats().datagramsSent;
    for (int i = 1; i <= frames; ++i) {
      client.engine.makeCurrent();
      client.bikeOf(1)->lean = static_cast<float>(i);
      client.engine.runFrame(1.0f / 30);
      host.engine.makeCurrent();
      if (hostRides) host.bikeOf(0)->lean = static_cast<float>(-i);
      host.engine.runFrame(1.0f / 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {host.transport->stats().datagramsSent - hostBefore,
            client.transport->stats().datagramsSent - clientBefore};
  }
};

class Acknowledgements : public ::testing::TestWithParam<bool> {};

TEST_P(Acknowledgements, RideInTheTicksDatagramWhenBothSidesTalk) {
  Room room(GetParam());
  ASSERT_TRUE(room.ready());
  room.ride(20, true);  // past the join's burst of spawns and values
  constexpr int kFrames = 60;
  const auto [host, client] = room.ride(kFrames, true);
  const std::uint64_t ticks = kFrames;
  // One datagram a tick each way, data and acknowledgements together; a few
  // pings on top. Acknowledgements on their own would make it two a tick.
  EXPECT_LE(host, ticks + ticks / 4) << "host datagrams over " << ticks << " ticks";
  EXPECT_LE(client, ticks + ticks / 4) << "client datagrams over " << ticks << " ticks";
  runFor(room.both, 0.2);
  EXPECT_FLOAT_EQ(room.host.bikeOf(1)->lean.value(), static_cast<float>(kFrames));
  EXPECT_FLOAT_EQ(room.client.bikeOf(0)->lean.value(), static_cast<float>(-kFrames));
}

TEST_P(Acknowledgements, GoOutAloneFromAHostWithNothingToSay) {
  Room room(GetParam());
  ASSERT_TRUE(room.ready());
  room.ride(20, false);
  constexpr int kFrames = 60;
  const auto [host, client] = room.ride(kFrames, false);
  const std::uint64_t ticks = kFrames;
  // Every reliable value the client sends is acknowledged in time: a lost
  // acknowledgement would have it sent again after ENet's timeout, and again.
  EXPECT_GE(host, ticks / 2) << "the host's acknowledgements";
  EXPECT_LE(client, ticks + ticks / 4) << "client datagrams over " << ticks << " ticks";
  runFor(room.both, 0.2);
  EXPECT_FLOAT_EQ(room.host.bikeOf(1)->lean.value(), static_cast<float>(kFrames));
}

INSTANTIATE_TEST_SUITE_P(ConnectionTypes, Acknowledgements, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Encrypted" : "Plain"; });

}  // namespace
}  // namespace openride::nettest

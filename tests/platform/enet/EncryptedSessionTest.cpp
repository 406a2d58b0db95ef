// The encrypted connection type over loopback UDP: keys agreed per
// connection, nothing readable on the wire, and a datagram that fails
// authentication dropped and counted, whoever sent it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log/Log.h"
#include "core/net/SecureSession.h"
#include "tests/platform/enet/NetTestWorld.h"
#include "tests/platform/enet/TamperProxy.h"

namespace openride::nettest {
namespace {

// A host with two clients, one reaching it through the proxy and one directly. A value set on
// viaProxy crosses the proxy to the host and is then seen on direct, so one check covers both
// legs.
class EncryptedSession : public ::testing::Test {
 protected:
  sodium::SodiumCipherSuite cipher;
  Peer host{&cipher}, viaProxy{&cipher}, direct{&cipher};
  std::vector<Peer*> all{&host, &viaProxy, &direct};
  std::unique_ptr<TamperProxy> proxy;

  // The order matters. Port 0 lets the system choose, so the proxy can be aimed at the host only
  // after startHost(). viaProxy then joins fully before direct starts, which gives them the ids 1
  // and 2 that the tests use.
  void SetUp() override {
    ASSERT_TRUE(cipher.ready());
    DirectConnectionData listen;
    listen.address = "127.0.0.1";
    listen.port = 0;
    listen.connectionType = kEncryptedConnectionType;
    host.engine.makeCurrent();
    host.transport->setDirectConnectionData(listen);
    ASSERT_TRUE(host.transport->encrypted());
    ASSERT_TRUE(host.manager->startHost());
    proxy = std::make_unique<TamperProxy>(host.transport->boundPort());
    proxy->watchFor("SecretName");
    connect(viaProxy, proxy->port());
    connect(direct, host.transport->boundPort());
    // The tests use bikeOf() without checking for null, so setup waits until each of the three
    // peers has all three bikes.
    ASSERT_TRUE(run([&] {
      for (Peer* p : all) {
        if (!p->bikeOf(1) || !p->bikeOf(2) || !p->bikeOf(0)) return false;
      }
      return true;
    }));
  }

  // Waits for the connection before returning, and run() pumps the proxy meanwhile, so the proxy
  // must exist even for the client that doesn't use it.
  void connect(Peer& client, std::uint16_t port) {
    DirectConnectionData to;
    to.address = "127.0.0.1";
    to.port = port;
    to.connectionType = kEncryptedConnectionType;
    client.engine.makeCurrent();
    client.transport->setDirectConnectionData(to);
    ASSERT_TRUE(client.manager->startClient());
    ASSERT_TRUE(run([&] { return client.manager->isConnectedClient(); }));
  }

  // The proxy has no turn of its own in the peers' frames. It is pumped from the same loop, so
  // tests that wait should do it through here.
  bool run(const std::function<bool()>& done) { return runUntil(all, done, 20, [&] { proxy->pump(); }); }
};

TEST_F(EncryptedSession, ValuesTravelButCannotBeReadOnTheWay) {
  viaProxy.engine.makeCurrent();
  viaProxy.bikeOf(1)->playerName = FixedString32("SecretName");
  // The name must have reached the other client first. Otherwise the check below could pass merely
  // because nothing had been sent yet.
  ASSERT_TRUE(run([&] { return direct.bikeOf(1)->playerName.value().str() == "SecretName"; }));
  EXPECT_FALSE(proxy->sawInTheClear());
}

TEST_F(EncryptedSession, DatagramsThatFailAuthenticationAreDroppedAndCountedNotClosing) {
  std::vector<std::uint64_t> left;
  host.manager->onClientDisconnected.addListener([&](std::uint64_t id) { left.push_back(id); });
  const std::uint64_t refusedBefore = host.transport->stats().datagramsRefused;
  // Armed before the value changes, so that the datagram carrying it can be the one spoiled.
  proxy->tamperNextSealed();
  viaProxy.engine.makeCurrent();
  viaProxy.bikeOf(1)->lean = 0.75f;  // gives the proxy a datagram to spoil
  ASSERT_TRUE(run([&] { return proxy->tampered(); }));

  // From the client's own address: a byte, a header, forged and replayed sealed datagrams.
  constexpr int kForged = 1000;
  proxy->injectToHost({0x00});
  proxy->injectToHost({SecureSession::kMagic, SecureSession::kVersion});
  proxy->injectToHost(proxy->lastSealed());
  for (int i = 0; i < kForged; ++i) {
    auto forged = proxy->lastSealed();
    // Cycles through bytes 3 to 10 and raises the mask by one each round: i = 0 flips byte 3 with
    // 1, i = 8 flips byte 3 with 2, i = 999 flips byte 10 with 125. The mask is never zero and no
    // pair of byte and mask repeats, so all 1000 differ from the original and from each other.
    forged[3 + i % 8] ^= static_cast<std::uint8_t>(1 + i / 8);  // another counter, the same ciphertext
    proxy->injectToHost(forged);
    if (i % 100 == 99) run([] { return true; });  // let the host read them before its socket fills
  }
  runFor(all, 0.3, [&] { proxy->pump(); });
  // The 1000 forgeries plus the three sent by hand make 1003. The spoiled datagram may add to
  // that, hence at least and not exactly.
  EXPECT_GE(host.transport->stats().datagramsRefused - refusedBefore, std::uint64_t{kForged + 3});
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1, 2}));

  // ENet sends the spoiled value again, and the session goes on.
  EXPECT_TRUE(run([&] { return host.bikeOf(1) && host.bikeOf(1)->lean.value() == 0.75f; }));
  viaProxy.bikeOf(1)->lean = -0.25f;
  EXPECT_TRUE(run([&] { return direct.bikeOf(1)->lean.value() == -0.25f; }));
  std::printf("[ measured ] the session survived %d forged datagrams; the host refused %llu\n", kForged + 3,
              static_cast<unsigned long long>(host.transport->stats().datagramsRefused - refusedBefore));
}

// These come from a socket of their own, so the host sees a sender address that belongs to no
// client, and they go straight to the host's port without passing the proxy.
TEST_F(EncryptedSession, AStrangersDatagramsChangeNothing) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(host.transport->boundPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::uint8_t plainEnet[] = {0x80, 0x00, 0x00, 0x00, 0x82, 0xFF, 0x00, 0x01};
  // Only the first four bytes are given; the other 36 are zero.
  const std::uint8_t fakeSealed[40] = {SecureSession::kMagic, SecureSession::kVersion, 3, 1};
  for (int i = 0; i < 5; ++i) {
    sendto(s, plainEnet, sizeof plainEnet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(s, fakeSealed, sizeof fakeSealed, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  close(s);
  runFor(all, 0.3, [&] { proxy->pump(); });
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1, 2}));
  // A fresh value from one client to the other shows that the host still relays after the stray
  // datagrams.
  viaProxy.engine.makeCurrent();
  viaProxy.bikeOf(1)->active = 7;
  EXPECT_TRUE(run([&] { return direct.bikeOf(1)->active.value() == 7; }));
}

TEST(EncryptedTransport, WithoutEncryptionTheSameTextShowsOnTheWire) {
  // The watcher above can see: a plain connection through the same proxy shows the name.
  Peer host, client;
  host.engine.makeCurrent();
  host.transport->setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(host.manager->startHost());
  TamperProxy proxy(host.transport->boundPort());
  // Set before the client starts, so the proxy watches the connection from its first datagram.
  proxy.watchFor("SecretName");
  client.engine.makeCurrent();
  client.transport->setConnectionData("127.0.0.1", proxy.port());
  ASSERT_TRUE(client.manager->startClient());
  const std::vector<Peer*> both{&host, &client};
  ASSERT_TRUE(runUntil(both, [&] { return client.bikeOf(1) != nullptr; }, 20, [&] { proxy.pump(); }));
  client.engine.makeCurrent();
  client.bikeOf(1)->playerName = FixedString32("SecretName");
  ASSERT_TRUE(runUntil(both, [&] { return host.bikeOf(1)->playerName.value().str() == "SecretName"; }, 20,
                       [&] { proxy.pump(); }));
  EXPECT_TRUE(proxy.sawInTheClear());
}

TEST(EncryptedTransport, RefusesToStartWithoutACipherSuite) {
  Peer host;  // no cipher given
  DirectConnectionData listen;
  listen.port = 0;
  listen.connectionType = kEncryptedConnectionType;
  host.transport->setDirectConnectionData(listen);
  // Capturing starts before startHost(), since the message is logged during that call.
  log::Capture capture;
  EXPECT_FALSE(host.manager->startHost());
  EXPECT_TRUE(capture.contains("needs a cipher suite"));
  EXPECT_FALSE(host.manager->isRunning());
}

}  // namespace
}  // namespace openride::nettest

// The encrypted connection type over loopback UDP: keys agreed per
// connection, nothing readable on the wire, and a tampered datagram closing
// the connection it arrived on and no other.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log/Log.h"
#include "tests/platform/enet/NetTestWorld.h"
#include "tests/platform/enet/TamperProxy.h"

namespace openride::nettest {
namespace {

class EncryptedSession : public ::testing::Test {
 protected:
  sodium::SodiumCipherSuite cipher;
  Peer host{&cipher}, viaProxy{&cipher}, direct{&cipher};
  std::vector<Peer*> all{&host, &viaProxy, &direct};
  std::unique_ptr<TamperProxy> proxy;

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
    ASSERT_TRUE(run([&] {
      for (Peer* p : all) {
        if (!p->bikeOf(1) || !p->bikeOf(2) || !p->bikeOf(0)) return false;
      }
      return true;
    }));
  }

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

  bool run(const std::function<bool()>& done) { return runUntil(all, done, 20, [&] { proxy->pump(); }); }
};

TEST_F(EncryptedSession, ValuesTravelButCannotBeReadOnTheWay) {
  viaProxy.engine.makeCurrent();
  viaProxy.bikeOf(1)->playerName = FixedString32("SecretName");
  ASSERT_TRUE(run([&] { return direct.bikeOf(1)->playerName.value().str() == "SecretName"; }));
  EXPECT_FALSE(proxy->sawInTheClear());
}

TEST_F(EncryptedSession, ATamperedDatagramClosesOnlyItsConnection) {
  std::vector<std::uint64_t> left;
  host.manager->onClientDisconnected.addListener([&](std::uint64_t id) { left.push_back(id); });
  log::Capture capture;
  proxy->tamperNextSealed();
  viaProxy.engine.makeCurrent();
  viaProxy.bikeOf(1)->lean = 0.75f;  // gives the proxy a datagram to spoil
  ASSERT_TRUE(run([&] { return proxy->tampered() && left == std::vector<std::uint64_t>{1}; }));
  EXPECT_TRUE(capture.contains("a datagram failed authentication"));
  EXPECT_NE(host.bikeOf(1) ? host.bikeOf(1)->lean.value() : 0.0f, 0.75f);
  ASSERT_TRUE(run([&] { return !host.bikeOf(1) && !direct.bikeOf(1); }));

  // The other client's connection is untouched.
  direct.engine.makeCurrent();
  direct.bikeOf(2)->lean = -0.25f;
  EXPECT_TRUE(run([&] { return host.bikeOf(2)->lean.value() == -0.25f; }));
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 2}));
}

TEST_F(EncryptedSession, AStrangersDatagramsChangeNothing) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(host.transport->boundPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::uint8_t plainEnet[] = {0x80, 0x00, 0x00, 0x00, 0x82, 0xFF, 0x00, 0x01};
  const std::uint8_t fakeSealed[40] = {0xE5, 1, 3, 1};
  for (int i = 0; i < 5; ++i) {
    sendto(s, plainEnet, sizeof plainEnet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(s, fakeSealed, sizeof fakeSealed, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  close(s);
  runFor(all, 0.3, [&] { proxy->pump(); });
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1, 2}));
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
  log::Capture capture;
  EXPECT_FALSE(host.manager->startHost());
  EXPECT_TRUE(capture.contains("needs a cipher suite"));
  EXPECT_FALSE(host.manager->isRunning());
}

}  // namespace
}  // namespace openride::nettest

// Strangers at an encrypted host's port: a Hello costs the host nothing
// until its sender proves it receives at its address (by echoing the host's
// cookie), and even proven strangers that never connect hold a route only
// briefly and only among a few, apart from the clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "core/net/SecureSession.h"
#include "tests/platform/enet/NetTestWorld.h"

namespace openride::nettest {
namespace {

/// A UDP socket of its own speaking the key agreement, and nothing after it.
class Stranger {
 public:
  // Each stranger gets a session of its own in the client role, so key agreement runs separately
  // for every sender. The destination is fixed here, so hostPort must be the port the host has
  // really bound.
  Stranger(CipherSuite& cipher, std::uint16_t hostPort) : session_(cipher, SecureSession::Role::Client) {
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address leaves sin_port at zero, so the kernel picks a free port. That gives every
    // stranger a distinct source address on loopback, as separate machines would have.
    bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    host_.sin_family = AF_INET;
    host_.sin_port = htons(hostPort);
    host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Stranger() { close(socket_); }

  void sayHello() { send(session_.hello()); }
  /// Reads what the host sent; with `answerCookies`, echoes a cookie as a real client does.
  void listen(bool answerCookies) {
    std::uint8_t buf[2048];
    for (;;) {
      // MSG_DONTWAIT makes this a drain of what has already arrived: an empty socket returns -1
      // and ends the loop, so a silent host cannot stall the frame that calls it.
      const ssize_t n = recv(socket_, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) return;
      ++heard_;
      largestHeard_ = std::max(largestHeard_, static_cast<std::size_t>(n));
      if (!answerCookies) continue;  // its Hellos stay without a cookie
      // The session turns a cookie into the reply that echoes it. An empty reply means the
      // datagram needs no answer, and nothing is sent.
      auto r = session_.receive(buf, static_cast<std::size_t>(n));
      if (!r.reply.empty()) send(r.reply);
    }
  }
  bool agreed() const { return session_.established(); }
  int heard() const { return heard_; }
  std::size_t largestHeard() const { return largestHeard_; }
  std::size_t helloSize() const { return session_.hello().size(); }

 private:
  void send(const std::vector<std::uint8_t>& d) {
    sendto(socket_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&host_), sizeof host_);
  }

  SecureSession session_;
  int socket_ = -1;
  sockaddr_in host_{};
  int heard_ = 0;
  std::size_t largestHeard_ = 0;
};

class StrangerTraffic : public ::testing::Test {
 protected:
  // Has to stay above the transport's maxPending, or the strangers could not reach the cap that
  // the second test checks.
  static constexpr int kStrangers = 48;
  // Declared before the peers and strangers that are handed it: members are destroyed in reverse
  // order, so the cipher outlives them.
  sodium::SodiumCipherSuite cipher;
  Peer host{&cipher}, client{&cipher};
  std::vector<std::unique_ptr<Stranger>> strangers;

  void SetUp() override {
    ASSERT_TRUE(cipher.ready());
    DirectConnectionData listen;
    listen.port = 0;
    listen.connectionType = kEncryptedConnectionType;
    host.engine.makeCurrent();
    host.transport->setDirectConnectionData(listen);
    ASSERT_TRUE(host.manager->startHost());
    for (int i = 0; i < kStrangers; ++i) {
      // Created only after startHost(), because the host listens on port 0 and boundPort() has the
      // real number only once it is bound.
      strangers.push_back(std::make_unique<Stranger>(cipher, host.transport->boundPort()));
    }
  }

  void startClient() {
    DirectConnectionData to;
    to.port = host.transport->boundPort();
    to.connectionType = kEncryptedConnectionType;
    // Host and client each have an engine in this one process, so the client's is made current
    // before its transport and manager are used.
    client.engine.makeCurrent();
    client.transport->setDirectConnectionData(to);
    ASSERT_TRUE(client.manager->startClient());
  }
};

TEST_F(StrangerTraffic, HellosWithoutTheCookieHoldNoRouteAndARealClientGetsIn) {
  std::size_t mostRoutes = 0;
  // Passed to both runs below, so mostRoutes is the peak over the quiet phase and the client's
  // connect together.
  const auto hammer = [&] {
    for (auto& s : strangers) {
      s->sayHello();
      s->listen(false);
    }
    mostRoutes = std::max(mostRoutes, host.transport->routeCount());
  };
  const std::vector<Peer*> hostOnly{&host};
  runFor(hostOnly, 0.3, hammer);
  EXPECT_EQ(host.transport->routeCount(), 0u);
  for (auto& s : strangers) {
    EXPECT_GT(s->heard(), 0) << "a Hello without a cookie is answered with one";
    // Bounds what a forged sender address could draw from the host: no single answer outweighs the
    // Hello that caused it.
    EXPECT_LE(s->largestHeard(), s->helloSize()) << "the answer is no larger than the Hello";
  }

  startClient();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(runUntil({&host, &client}, [&] { return client.manager->isConnectedClient(); }, 5, hammer))
      << "a real client was kept out";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(mostRoutes, 1u);  // the real client's, and nobody else's
  std::printf("[ measured ] with %d strangers saying Hello every frame, a client connected in %.3f s\n",
              kStrangers, seconds);
}

TEST_F(StrangerTraffic, ProvenStrangersArePendingBrieflyAndCappedApartFromClients) {
  const std::vector<Peer*> both{&host, &client};
  std::size_t mostRoutes = 0;
  const auto listen = [&] {
    for (auto& s : strangers) s->listen(true);
    mostRoutes = std::max(mostRoutes, host.transport->routeCount());
  };
  // One Hello per stranger. Whatever they send later is a reply made in listen(), so they never
  // start again by themselves.
  for (auto& s : strangers) s->sayHello();
  runFor({&host}, 0.3, listen);
  int agreed = 0;
  // Each bool adds 0 or 1. Only some need to agree, since the cap may turn the rest away.
  for (auto& s : strangers) agreed += s->agreed();
  EXPECT_GT(agreed, 0) << "strangers that echo the cookie agree keys, as a real client would";
  EXPECT_LE(mostRoutes, static_cast<std::size_t>(host.transport->maxPending));

  startClient();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(runUntil(both, [&] { return client.manager->isConnectedClient(); }, 5, listen))
      << "a real client was kept out";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The peak carries over from the first phase; the extra one leaves room for the client's own
  // route beside a full set of pending strangers.
  EXPECT_LE(mostRoutes, static_cast<std::size_t>(host.transport->maxPending) + 1);

  // The strangers never connect: their routes go within seconds; the client's stays.
  ASSERT_TRUE(runUntil(both, [&] { return host.transport->routeCount() == 1; },
                       host.transport->pendingSeconds + 2, listen));
  // Exactly two ids, so no stranger was ever counted as a client.
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1}));
  std::printf("[ measured ] %d strangers agreed keys, at most %zu routes were open, a client connected in %.3f s\n",
              agreed, mostRoutes, seconds);
}

}  // namespace
}  // namespace openride::nettest

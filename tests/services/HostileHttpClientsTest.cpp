// Clients that misbehave on purpose (idle, slow, flooding) from 127.0.0.2,
// while a well-behaved one on 127.0.0.1 must still be answered and the server
// must free what the probes held. Deadlines are generous on purpose: a
// loaded CI machine is slow, but a frozen server never answers at all.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "tests/services/RawSocket.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kProbe = "127.0.0.2";

class HostileHttpClientsTest : public ServicesFixture {
 protected:
  /// A request from the well-behaved client; its reply status and how long it took.
  int normalRequest(double* millis = nullptr) {
    ServicesClient client(server_->httpPort());
    const auto start = Clock::now();
    const int status = client.get("/v1/health").status;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (millis) *millis = ms;
    std::cout << "  a normal request took " << ms << " ms\n";
    return status;
  }

  std::vector<int> open(int count) {
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) sockets.push_back(connectFrom(kProbe, server_->httpPort()));
    return sockets;
  }
  static void closeAll(std::vector<int>& sockets) {
    for (int fd : sockets)
      if (fd >= 0) ::close(fd);
    sockets.clear();
  }
};

TEST_F(HostileHttpClientsTest, SlowHeaderSocketsNeitherBlockOthersNorStayOpen) {
  std::vector<int> slow = open(32);
  std::atomic<bool> stop{false};
  // One byte of a never-ending header every 200 ms on each socket.
  std::thread dribble([&] {
    for (int fd : slow) sendAll(fd, "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    while (!stop) {
      for (int fd : slow) sendAll(fd, "a");
      std::this_thread::sleep_for(200ms);
    }
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(normalRequest(), 200) << "slow sockets froze the HTTP front";
  // The header-read time (5 s by default) ends each of them.
  const auto deadline = Clock::now() + 20s;
  int closed = 0;
  for (int fd : slow) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    closed += closedByPeer(fd, std::max(left, 1ms)) ? 1 : 0;
  }
  stop = true;
  dribble.join();
  EXPECT_EQ(closed, 32) << "a header that never ends must not hold its connection";
  closeAll(slow);
}

TEST_F(HostileHttpClientsTest, IdleSocketsDoNotDelayOthersAndOneAddressHoldsFew) {
  std::vector<int> idle = open(200);
  std::this_thread::sleep_for(300ms);
  double ms = 0;
  EXPECT_EQ(normalRequest(&ms), 200);
  // Past the connections allowed per address (64 by default) the rest are
  // closed at once, long before the idle timeout.
  int closedAtOnce = 0;
  for (int fd : idle) closedAtOnce += closedByPeer(fd, 50ms) ? 1 : 0;
  EXPECT_GE(closedAtOnce, 200 - 64);
  EXPECT_LT(closedAtOnce, 200) << "connections within the per-address allowance stay open";
  closeAll(idle);
}

TEST_F(HostileHttpClientsTest, AFloodOfHeadersIsCutOffWithoutGrowingTheServer) {
  const long before = residentKilobytes(server_->pid());
  const int fd = connectFrom(kProbe, server_->httpPort());
  ASSERT_GE(fd, 0);
  std::atomic<std::size_t> sent{0};
  std::thread flood([&] {
    const std::string line = "X-Flood: " + std::string(1000, 'f') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += line;
    if (!sendAll(fd, "GET /v1/health HTTP/1.1\r\nHost: x\r\n")) return;
    // 200 MB at most; a bounded server stops it long before.
    while (sent < 200u * 1024 * 1024 && sendAll(fd, chunk)) sent += chunk.size();
  });
  const std::string reply = readUntilClosed(fd, 60s);
  ::shutdown(fd, SHUT_RDWR);
  flood.join();
  ::close(fd);
  const long after = residentKilobytes(server_->pid());
  std::cout << "  header flood: " << sent / 1024 << " KiB sent, server memory " << before
            << " -> " << after << " KiB\n";
  EXPECT_EQ(statusOf(reply), 431) << reply.substr(0, 200);
  EXPECT_LT(sent.load(), 32u * 1024 * 1024) << "the server kept reading an endless header";
  EXPECT_LT(after - before, 32 * 1024) << "the header flood grew the server";
  EXPECT_EQ(normalRequest(), 200);
}

TEST_F(HostileHttpClientsTest, OversizedRequestsAreRefusedWithTheirStatus) {
  auto client = player();
  const std::string auth = "Authorization: Bearer " + client->token() + "\r\n";
  std::string manyHeaders;
  for (int i = 0; i < 100; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  std::string chunked;
  for (int i = 0; i < 8; ++i) chunked += "4000\r\n" + std::string(0x4000, 'c') + "\r\n";
  chunked += "0\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"more headers than allowed",
       "GET /v1/health HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "Connection: close\r\n\r\n", 431},
      {"one header past the size limit",
       "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'b') +
           "\r\nConnection: close\r\n\r\n",
       431},
      {"chunked body past the body limit",
       "POST /v1/lobbies HTTP/1.1\r\nHost: x\r\n" + auth +
           "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" +
           chunked,
       413},
      {"declared body past the body limit",
       "POST /v1/lobbies HTTP/1.1\r\nHost: x\r\n" + auth +
           "Content-Length: 200000\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n",
       413},
      {"not HTTP at all", "HELLO\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    const std::string reply = rawExchange("127.0.0.1", server_->httpPort(), c.request);
    EXPECT_EQ(statusOf(reply), c.status) << c.what << ": " << reply.substr(0, 300);
  }
  // A small chunked body is read as any other.
  const std::string body = R"({"name": "Chunky", "maxPlayers": 3})";
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  const std::string reply = rawExchange(
      "127.0.0.1", server_->httpPort(),
      "POST /v1/lobbies HTTP/1.1\r\nHost: x\r\n" + auth +
          "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" +
          size + "\r\n" + body + "\r\n0\r\n\r\n");
  EXPECT_EQ(statusOf(reply), 200) << reply;
  EXPECT_EQ(normalRequest(), 200);
}

}  // namespace
}  // namespace openride::services::testing

// Lobbies without heartbeat and relay allocations whose host went silent are
// removed after their timeout, here shortened to keep the test quick.
#include <chrono>
#include <thread>

#include "tests/services/RelayTestSupport.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Starts the server with timeouts of 3 seconds and compares what is kept alive with what falls
// silent. Lobbies live on heartbeat requests over HTTP, allocations on keep-alives that the host
// sends through its relay socket. Each test keeps one side going for 7 seconds or waits for the
// removal, then asks over HTTP what is left.
class ExpiryTest : public ServicesFixture {
 protected:
  std::vector<std::string> serverArgs() const override {
    return {"--lobby-timeout", "3", "--relay-timeout", "3"};
  }

  /// Polls `condition` until it holds or a deadline far beyond the timeouts passes.
  template <class F>
  bool eventually(F condition) {
    // Ten times the 3 second timeout, so a slow machine does not fail the test, while a condition
    // that holds returns at once.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(ExpiryTest, ALobbyWithoutHeartbeatGoesAndOneWithHeartbeatsStays) {
  auto host = player();
  // Both lobbies have the same host and are made one after the other, so the heartbeat is the only
  // thing that sets them apart.
  const std::string silent = host->createLobby("Silent", 4).at("id");
  const std::string kept = host->createLobby("Kept", 4).at("id");

  // Heartbeats well inside the timeout keep "Kept" for over two timeouts.
  const auto until = std::chrono::steady_clock::now() + 7s;
  while (std::chrono::steady_clock::now() < until) {
    EXPECT_EQ(host->post("/v1/lobbies/" + kept + "/heartbeat", Json::object()).status, 204);
    std::this_thread::sleep_for(300ms);
  }
  // Asked once and without polling: after 7 seconds the silent lobby is about 4 seconds past its
  // timeout.
  EXPECT_EQ(host->get("/v1/lobbies/" + silent).status, 404);
  EXPECT_EQ(host->post("/v1/lobbies/" + silent + "/heartbeat", Json::object()).status, 404)
      << "a heartbeat cannot revive a removed lobby";
  EXPECT_EQ(host->get("/v1/lobbies/" + kept).status, 200);
  // The removed lobby must also be gone from its host's list of joined lobbies.
  EXPECT_EQ(host->get("/v1/lobbies/joined").body.at("ids"), Json::array({kept}));

  // No more heartbeats are sent from here on. The polling reads the lobby every 100 ms, so this
  // also shows that reading does not keep it alive.
  EXPECT_TRUE(eventually([&] { return host->get("/v1/lobbies/" + kept).status == 404; }));
  EXPECT_TRUE(eventually([&] {
    return host->post("/v1/lobbies/query", Json::object()).body.at("results").empty();
  }));
}

TEST_F(ExpiryTest, ASilentHostLosesItsAllocationAndItsClientsAreTold) {
  auto host = player();
  Reply made = host->post("/v1/relay/allocations", {{"maxConnections", 2}});
  ASSERT_EQ(made.status, 200);
  const std::string id = made.body.at("allocationId");
  const std::string code = host->get("/v1/relay/allocations/" + id + "/joincode").body.at("joinCode");
  Reply joined = player()->post("/v1/relay/join", {{"joinCode", code}});
  ASSERT_EQ(joined.status, 200);

  relay::RelayDatagramClient hostSocket(relayAuthenticator()), clientSocket(relayAuthenticator());
  ASSERT_EQ(hostSocket.connect(connectionData(made.body, true), 10s).message(), "");
  ASSERT_EQ(clientSocket.connect(connectionData(joined.body, false), 10s).message(), "");
  // The client keeps talking; the host says nothing more.
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    // The client's own keep-alives rule out its silence as the reason for the close, and they must
    // not prolong the allocation in place of the host's.
    clientSocket.keepAlive();
    auto event = clientSocket.receive(300ms);
    // receive may come back empty after 300 ms, so the event is tested before its type is read.
    closed = event && event->type == relay::RelayEvent::Type::Closed;
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(host->get("/v1/relay/allocations/" + id + "/joincode").status, 404);
  // The code must stop working for new players too, not only for the client that was connected.
  EXPECT_EQ(player()->post("/v1/relay/join", {{"joinCode", code}}).status, 404);
}

TEST_F(ExpiryTest, AnAllocationKeptAliveByItsHostStays) {
  auto host = player();
  Reply made = host->post("/v1/relay/allocations", {{"maxConnections", 1}});
  ASSERT_EQ(made.status, 200);
  const std::string id = made.body.at("allocationId");
  relay::RelayDatagramClient hostSocket(relayAuthenticator());
  ASSERT_TRUE(hostSocket.connect(connectionData(made.body, true), 10s));
  const auto until = std::chrono::steady_clock::now() + 7s;
  while (std::chrono::steady_clock::now() < until) {
    hostSocket.keepAlive();
    // The result is ignored: the call takes in whatever arrives and spaces the keep-alives by up
    // to 300 ms, well inside the timeout.
    hostSocket.receive(300ms);
  }
  // After 7 seconds, more than twice the timeout, only the keep-alives can have preserved the
  // allocation.
  EXPECT_EQ(host->get("/v1/relay/allocations/" + id + "/joincode").status, 200);
}

}  // namespace
}  // namespace openride::services::testing

// Every process exit stops the services it runs (the game stops its embedded
// one), so stopping must not wait out the relay thread's idle timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/ServicesServer.h"

namespace openride::services::testing {
namespace {

TEST(ServerStopTest, StopWakesTheRelayThreadInsteadOfWaitingForItsTimeout) {
  using Clock = std::chrono::steady_clock;
  // The relay thread waits up to 100 ms for a datagram. Woken only by that
  // timeout, five stops from the middle of a wait would take about 250 ms together.
  constexpr int kStops = 5;
  Clock::duration stopping{};
  for (int i = 0; i < kStops; ++i) {
    ServerOptions options;
    options.httpPort = 0;
    options.relayPort = 0;
    options.httpThreads = 1;
    options.logRequests = false;
    ServicesServer server(options);
    server.start();
    ASSERT_NE(server.relayPort(), 0);
    // Let the relay thread settle into its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto begin = Clock::now();
    server.stop();
    stopping += Clock::now() - begin;
  }
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopping).count(), 100)
      << "five stops together should take well under one relay timeout";
}

}  // namespace
}  // namespace openride::services::testing

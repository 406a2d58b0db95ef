// Floods at the relay's UDP port, from a stranger and from a bound peer, while
// a well-behaved client sends at a game's pace: it must keep its delivery.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <set>
#include <thread>

#include "core/services/RelayWire.h"
#include "tests/services/RawSocket.h"
#include "tests/services/RelayTestSupport.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using relay::RelayDatagramClient;
using relay::RelayEvent;
using namespace std::chrono_literals;

// Measures how many of a steady client's datagrams reach the host through the relay while another
// sender floods the same UDP port. Setup allocates a relay slot over HTTP, fetches its join code
// and connects the host's socket; clients then join with that code. Each test starts a flood
// thread, runs the numbered delivery count beside it, and stops the flood before judging the
// result.
class RelayFloodTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // A fatal failure in the base setup only returns from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    hostPlayer_ = player();
    Reply reply = hostPlayer_->post("/v1/relay/allocations", {{"maxConnections", 4}});
    ASSERT_EQ(reply.status, 200) << reply.message();
    allocation_ = reply.body;
    code_ = hostPlayer_->get("/v1/relay/allocations/" + allocation_["allocationId"].get<std::string>() +
                             "/joincode").body.value("joinCode", "");
    ASSERT_EQ(host_.connect(connectionData(allocation_, true), 10s).message(), "");
  }

  void connectClient(RelayDatagramClient& socket) {
    Reply joined = player()->post("/v1/relay/join", {{"joinCode", code_}});
    ASSERT_EQ(joined.status, 200) << joined.message();
    ASSERT_EQ(socket.connect(connectionData(joined.body, false), 10s).message(), "");
  }

  /// `count` numbered datagrams from `client` at about a game's pace (one per
  /// 2 ms); how many distinct ones the host received from it.
  int deliveredToHost(RelayDatagramClient& client, int count) {
    // A set, so a datagram that arrives twice counts once.
    std::set<int> received;
    std::atomic<bool> sending{true};
    std::thread receiver([&] {
      auto quietSince = std::chrono::steady_clock::now();
      // After the last send the receiver stays until nothing from this client has arrived for a
      // second, so datagrams still on their way are counted.
      while (sending || std::chrono::steady_clock::now() - quietSince < 1s) {
        auto event = host_.receive(50ms);
        if (!event || event->type != RelayEvent::Type::Data) continue;
        // Data from other connections is dropped before it is parsed: the zero bytes of the greedy
        // peer are no number and would make stoi throw. Nor may it refresh quietSince.
        if (event->connectionId != client.connectionId()) continue;
        quietSince = std::chrono::steady_clock::now();
        received.insert(std::stoi(std::string(event->payload.begin(), event->payload.end())));
      }
    });
    for (int i = 0; i < count; ++i) {
      const std::string text = std::to_string(i);
      client.send(relaywire::kHostConnection, reinterpret_cast<const std::uint8_t*>(text.data()),
                  text.size());
      // At 2 ms each, 1000 datagrams take at least two seconds, all of them sent under the flood.
      std::this_thread::sleep_for(2ms);
    }
    sending = false;
    receiver.join();
    return static_cast<int>(received.size());
  }

  std::unique_ptr<ServicesClient> hostPlayer_;
  Json allocation_;
  std::string code_;
  RelayDatagramClient host_{relayAuthenticator()};
};

TEST_F(RelayFloodTest, ABindFloodFromAStrangerLeavesAClientItsDelivery) {
  RelayDatagramClient client(relayAuthenticator());
  connectClient(client);
  std::atomic<bool> flooding{true};
  std::atomic<long> floodSent{0};
  std::thread flood([&] {
    const int fd = udpFrom("127.0.0.2", server_->relayPort());
    relaywire::AllocationId id{};
    while (flooding) {
      for (int i = 0; i < 256; ++i) {
        // The two bytes vary the id from one request to the next: once 512 have been sent, id[1]
        // is 2 while id[0] runs from 0 to 255.
        id[0] = static_cast<std::uint8_t>(i);
        id[1] = static_cast<std::uint8_t>(floodSent >> 8);
        auto datagram = relaywire::bindRequest(id);
        if (::send(fd, datagram.data(), datagram.size(), 0) > 0) ++floodSent;
      }
    }
    ::close(fd);
  });
  // A head start, so the flood is already running when the first numbered datagram leaves.
  std::this_thread::sleep_for(200ms);
  const int delivered = deliveredToHost(client, 1000);
  flooding = false;
  flood.join();
  std::cout << "  bind flood: " << floodSent << " requests; client delivered " << delivered
            << " of 1000\n";
  // Allows for 20 lost datagrams, or 2 percent, since UDP promises no delivery.
  EXPECT_GE(delivered, 980) << "the stranger's binds crowded out a bound client";
  // A newcomer on the flooder's address still binds: the limit is a rate, not a ban.
  RelayDatagramClient late(relayAuthenticator());
  connectClient(late);
}

TEST_F(RelayFloodTest, AFloodingPeerGetsItsShareAndTheOtherKeepsAll) {
  RelayDatagramClient steady(relayAuthenticator()), greedy(relayAuthenticator());
  connectClient(steady);
  connectClient(greedy);
  std::atomic<bool> flooding{true};
  // A plain long is enough: only the flood thread writes it, and it is read after the join.
  long greedySent = 0;
  std::thread flood([&] {
    const std::uint8_t junk[64] = {};
    while (flooding) {
      // The flooder is a properly joined client sending to the same host, so its traffic cannot be
      // turned away as a stranger's and competes directly with the steady peer's.
      greedy.send(relaywire::kHostConnection, junk, sizeof junk);
      ++greedySent;
    }
  });
  std::this_thread::sleep_for(200ms);
  const int delivered = deliveredToHost(steady, 1000);
  flooding = false;
  flood.join();
  std::cout << "  data flood: greedy sent " << greedySent << "; steady delivered " << delivered
            << " of 1000\n";
  EXPECT_GE(delivered, 980) << "one peer's flood crowded out another";
}

}  // namespace
}  // namespace openride::services::testing

// The relay: allocations and join codes over HTTP, then datagrams between a
// host and its clients through the real UDP relay.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "core/services/RelayWire.h"
#include "tests/services/RelayTestSupport.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using relay::RelayDatagramClient;
using relay::RelayEvent;
using namespace std::chrono_literals;

class RelayTest : public ServicesFixture {
 protected:
  // Creates an allocation as `host` and returns the reply body. A bad status is recorded with
  // EXPECT, because ASSERT cannot be used in a function that returns a value, so the caller
  // carries on with whatever body came back.
  Json allocate(ServicesClient& host, int maxConnections) {
    Reply reply = host.post("/v1/relay/allocations", {{"maxConnections", maxConnections}});
    EXPECT_EQ(reply.status, 200) << reply.message();
    return reply.body;
  }
  // Asks for the join code of an allocation that the same player created. An object without a code
  // gives an empty string, with the status check already marked as failed.
  std::string joinCode(ServicesClient& host, const Json& allocation) {
    Reply reply = host.get("/v1/relay/allocations/" + allocation.at("allocationId").get<std::string>() +
                           "/joincode");
    EXPECT_EQ(reply.status, 200) << reply.message();
    return reply.body.value("joinCode", "");
  }
  Json join(ServicesClient& client, const std::string& code) {
    Reply reply = client.post("/v1/relay/join", {{"joinCode", code}});
    EXPECT_EQ(reply.status, 200) << reply.message();
    return reply.body;
  }
};

// Walks the HTTP half alone, without opening a datagram socket: allocate, read the code, then join
// as another player.
TEST_F(RelayTest, AllocationJoinCodeAndJoinOverHttp) {
  auto host = player();
  auto guest = player();
  Json allocation = allocate(*host, 4);
  EXPECT_EQ(allocation.at("relay").at("host"), "127.0.0.1");
  EXPECT_EQ(allocation.at("relay").at("port"), server_->relayPort());
  EXPECT_EQ(allocation.at("allocationId").get<std::string>().size(), 36u);
  EXPECT_EQ(connectionData(allocation, true).key.size(), 32u);

  const std::string code = joinCode(*host, allocation);
  EXPECT_EQ(code.size(), 8u);
  EXPECT_EQ(joinCode(*host, allocation), code) << "the code of an allocation does not change";
  // The guest is signed in but did not create this allocation, so the code is refused with 403
  // rather than handed out.
  EXPECT_EQ(guest->get("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() +
                       "/joincode").status, 403);

  // A player may type the code in lower case, and the join must still find the allocation. The
  // cast to unsigned char is needed because tolower is undefined for negative char values.
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Json joined = join(*guest, typed);
  // A join hands out an allocation id and key of the guest's own, so the host's key is not shared.
  // Only hostAllocationId ties the two together.
  EXPECT_NE(joined.at("allocationId"), allocation.at("allocationId"));
  EXPECT_NE(joined.at("key"), allocation.at("key"));
  EXPECT_EQ(joined.at("hostAllocationId"), allocation.at("allocationId"));

  Reply wrong = guest->post("/v1/relay/join", {{"joinCode", "ZZZZZZZZ"}});
  EXPECT_EQ(wrong.status, 404);
  EXPECT_EQ(wrong.body.at("error").at("kind"), "relay");
}

TEST_F(RelayTest, GuessingJoinCodesIsCutOffAfterAFewFailures) {
  auto host = player();
  auto guesser = player();
  const std::string code = joinCode(*host, allocate(*host, 2));
  int refusedForRate = 0;
  // The guesses run from 22222220 to 22222229 and then repeat the first five. They have the eight
  // characters of a real code, so they fail as unknown codes and not for their length. With at
  // least five of the fifteen answered 429, at most ten were looked up.
  for (int i = 0; i < 15; ++i) {
    Reply reply = guesser->post("/v1/relay/join", {{"joinCode", "2222222" + std::to_string(i % 10)}});
    if (reply.status == 429) ++refusedForRate;
    else EXPECT_EQ(reply.status, 404);
  }
  EXPECT_GE(refusedForRate, 5);
  // Once limited, even the right code waits: otherwise the limit tells nothing.
  EXPECT_EQ(guesser->post("/v1/relay/join", {{"joinCode", code}}).status, 429);
  // Another player is not punished for it: the limit per address is wider.
  EXPECT_EQ(player()->post("/v1/relay/join", {{"joinCode", code}}).status, 200);
}

// Follows one session from binding to closing. The order matters: the host binds before the
// clients so that it can be told of each join, and the connection ids learned here address every
// later datagram.
TEST_F(RelayTest, HostAndTwoClientsExchangeDatagramsThroughTheRelay) {
  auto host = player();
  auto first = player();
  auto second = player();
  Json allocation = allocate(*host, 2);
  const std::string code = joinCode(*host, allocation);

  const MessageAuthenticator& auth = relayAuthenticator();
  RelayDatagramClient hostSocket(auth), firstSocket(auth), secondSocket(auth);
  // Comparing the message with an empty string, instead of testing for success, makes a failed
  // connect print its reason.
  ASSERT_EQ(hostSocket.connect(connectionData(allocation, true), 10s).message(), "");
  EXPECT_EQ(hostSocket.connectionId(), relaywire::kHostConnection);
  ASSERT_EQ(firstSocket.connect(connectionData(join(*first, code), false), 10s).message(), "");
  ASSERT_EQ(secondSocket.connect(connectionData(join(*second, code), false), 10s).message(), "");
  EXPECT_NE(firstSocket.connectionId(), secondSocket.connectionId());
  EXPECT_NE(firstSocket.connectionId(), relaywire::kHostConnection);

  // Both joins are taken off the host's socket now, since awaitEvent throws away events of other
  // types and a later wait for data would lose them.
  auto joinedA = awaitEvent(hostSocket, RelayEvent::Type::PeerJoined);
  auto joinedB = awaitEvent(hostSocket, RelayEvent::Type::PeerJoined);
  ASSERT_TRUE(joinedA && joinedB);
  // Compared as sets because the two notices may arrive in either order.
  EXPECT_EQ((std::set<std::uint16_t>{joinedA->connectionId, joinedB->connectionId}),
            (std::set<std::uint16_t>{firstSocket.connectionId(), secondSocket.connectionId()}));

  // Each client reaches the host, which sees who sent what; the host answers
  // each client separately. Datagrams can be lost, so each is retried.
  auto deliver = [](RelayDatagramClient& from, std::uint16_t to, RelayDatagramClient& at,
                    const std::string& text) -> std::optional<RelayEvent> {
    // Up to 20 attempts of 500 ms each give about ten seconds before giving up. The text is
    // compared because a retry can leave a duplicate behind: a second "hello from one" arriving
    // during the next delivery must not pass for "hello from two".
    for (int attempt = 0; attempt < 20; ++attempt) {
      from.send(to, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      auto event = awaitEvent(at, RelayEvent::Type::Data, 500ms);
      if (event && std::string(event->payload.begin(), event->payload.end()) == text) return event;
    }
    return std::nullopt;
  };
  auto atHost = deliver(firstSocket, relaywire::kHostConnection, hostSocket, "hello from one");
  ASSERT_TRUE(atHost);
  // On a received event the connection id names the sender, while in send() it names the receiver.
  EXPECT_EQ(atHost->connectionId, firstSocket.connectionId());
  atHost = deliver(secondSocket, relaywire::kHostConnection, hostSocket, "hello from two");
  ASSERT_TRUE(atHost);
  EXPECT_EQ(atHost->connectionId, secondSocket.connectionId());
  auto atSecond = deliver(hostSocket, secondSocket.connectionId(), secondSocket, "to two");
  ASSERT_TRUE(atSecond);
  EXPECT_EQ(atSecond->connectionId, relaywire::kHostConnection);
  ASSERT_TRUE(deliver(hostSocket, firstSocket.connectionId(), firstSocket, "to one"));

  // Clients talk to the host only: a datagram aimed at the other client goes nowhere.
  const std::string sideways = "sideways";
  secondSocket.send(firstSocket.connectionId(), reinterpret_cast<const std::uint8_t*>(sideways.data()),
                    sideways.size());
  EXPECT_FALSE(awaitEvent(firstSocket, RelayEvent::Type::Data, 500ms));

  // A client leaving is reported to the host; the host leaving closes the rest.
  firstSocket.leave();
  // The host must still be bound here to hear of it, which is why the client leaves first.
  auto left = awaitEvent(hostSocket, RelayEvent::Type::PeerLeft);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->connectionId, firstSocket.connectionId());
  hostSocket.leave();
  EXPECT_TRUE(awaitEvent(secondSocket, RelayEvent::Type::Closed));
  // Once the host has left, the allocation itself is gone: its own creator now gets 404 for the
  // join code, where a stranger got 403 while it lived.
  EXPECT_EQ(host->get("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() +
                      "/joincode").status, 404);
}

// Each refused connect is matched by part of its message, so that a refusal for the wrong reason
// does not pass.
TEST_F(RelayTest, BindingNeedsTheKeyAndAFreeConnection) {
  auto host = player();
  // One connection means one client. The host's own binding does not use it up, as the first
  // client below still gets in.
  Json allocation = allocate(*host, 1);
  const std::string code = joinCode(*host, allocation);
  const MessageAuthenticator& auth = relayAuthenticator();
  RelayDatagramClient hostSocket(auth), firstSocket(auth), lateSocket(auth), forger(auth);
  ASSERT_EQ(hostSocket.connect(connectionData(allocation, true), 10s).message(), "");

  RelayConnectionData forged = connectionData(allocation, true);
  // Flips all eight bits of the first byte and keeps the length, so the key has the right form and
  // only its content is wrong.
  forged.key[0] ^= 0xff;
  EXPECT_THAT(forger.connect(forged, 10s).message(), ::testing::HasSubstr("key"));

  RelayConnectionData unknown = forged;
  // A well-formed id that was not handed out, so the answer is about an unknown allocation and not
  // about the key, which is still the altered one.
  unknown.allocationId = "00000000-0000-4000-8000-000000000000";
  EXPECT_THAT(forger.connect(unknown, 10s).message(), ::testing::HasSubstr("does not know"));

  ASSERT_TRUE(firstSocket.connect(connectionData(join(*player(), code), false), 10s));
  // The HTTP join succeeds for this second client as well; the limit of one is enforced only when
  // it tries to bind.
  EXPECT_THAT(lateSocket.connect(connectionData(join(*player(), code), false), 10s).message(),
              ::testing::HasSubstr("no free connection"));

  // Nobody answering is a failure with a reason, not a hang.
  RelayConnectionData silent = connectionData(allocation, true);
  // Nothing is expected to listen on this port. The timeout is one second instead of ten because
  // the test has to wait it out.
  silent.port = 1;
  EXPECT_THAT(forger.connect(silent, 1s).message(), ::testing::HasSubstr("did not answer"));
}

TEST_F(RelayTest, DatagramsFromUnboundAddressesAreNotForwarded) {
  auto host = player();
  Json allocation = allocate(*host, 2);
  RelayDatagramClient hostSocket(relayAuthenticator());
  ASSERT_TRUE(hostSocket.connect(connectionData(allocation, true), 10s));

  // A stranger who knows the relay's port but never bound writes Data frames
  // aimed at the host, and a malformed frame; neither reaches the host, and the
  // relay keeps serving.
  int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
  // A plain socket is used since RelayDatagramClient binds through connect(), and this sender must
  // stay unbound. Its source address is then one the relay has no binding for.
  sockaddr_in relayAddress{};
  relayAddress.sin_family = AF_INET;
  relayAddress.sin_port = htons(server_->relayPort());
  inet_pton(AF_INET, "127.0.0.1", &relayAddress.sin_addr);
  const std::uint8_t payload[] = {'x'};
  // The frame is built by the same wire code the relay uses, so it is valid in form and only the
  // missing binding can keep it from the host.
  auto frame = relaywire::data(relaywire::kHostConnection, payload, sizeof payload);
  const std::uint8_t junk[] = {9, 9, 9};
  // Ten rounds, so that one lost datagram does not make the test pass for the wrong reason.
  for (int i = 0; i < 10; ++i) {
    sendto(raw, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&relayAddress), sizeof relayAddress);
    sendto(raw, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&relayAddress), sizeof relayAddress);
  }
  ::close(raw);
  EXPECT_FALSE(awaitEvent(hostSocket, RelayEvent::Type::Data, 1s));
  // Silence alone would also fit a relay that had died on the junk. The pong shows that it still
  // answers and that the host's binding survived.
  hostSocket.keepAlive();
  EXPECT_TRUE(awaitEvent(hostSocket, RelayEvent::Type::Pong));
}

}  // namespace
}  // namespace openride::services::testing

// Limits on what one address or one player may do: tokens that end, sign-ins
// and lobby creation by rate, and wrong join codes counted per player.
#include <chrono>
#include <thread>

#include "tests/services/RawSocket.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

class AbuseLimitsTest : public ServicesFixture {
 protected:
  std::string signInFrom(const char* address) {
    // Content-Length matches the two bytes of the {} body. Connection: close asks the server to
    // hang up after its reply, so no sign-in reuses an earlier connection.
    return rawExchange(address, server_->httpPort(),
                       "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n"
                       "Connection: close\r\n\r\n{}");
  }
};

TEST_F(AbuseLimitsTest, SignInsAreLimitedPerAddress) {
  int granted = 0, limited = 0;
  for (int i = 0; i < 300; ++i) {
    const int status = statusOf(signInFrom("127.0.0.2"));
    // A comparison adds 1 or 0, so each reply raises at most one of the two counters.
    granted += status == 200;
    limited += status == 429;
  }
  EXPECT_GE(granted, 1);
  EXPECT_LE(granted, 100) << "one address signed in without limit";
  // Any status other than 200 or 429 would leave the sum short of 300.
  EXPECT_EQ(granted + limited, 300);
  // Another address is not held back by it.
  EXPECT_EQ(statusOf(signInFrom("127.0.0.1")), 200);
}

TEST_F(AbuseLimitsTest, LobbyCreationIsLimitedPerPlayer) {
  // One client makes all the requests, so they count against a single player.
  auto eager = player();
  int created = 0, limited = 0;
  for (int i = 0; i < 100; ++i) {
    Reply reply = eager->post("/v1/lobbies", {{"name", "r" + std::to_string(i)}, {"maxPlayers", 2}});
    created += reply.status == 200;
    limited += reply.status == 429;
    if (reply.status == 429) {
      EXPECT_EQ(reply.body["error"].value("kind", ""), "lobby");
    }
  }
  EXPECT_GE(created, 10);
  EXPECT_LT(created, 100) << "one player created lobbies without limit";
  EXPECT_EQ(created + limited, 100);
  // player() signs in someone new, who must still be served after the first player has been
  // refused.
  EXPECT_EQ(player()->post("/v1/lobbies", {{"name", "other"}, {"maxPlayers", 2}}).status, 200);
}

TEST_F(AbuseLimitsTest, WrongJoinCodesFromOneAddressDoNotLockOutTheRightOne) {
  auto host = player();
  Reply allocation = host->post("/v1/relay/allocations", {{"maxConnections", 4}});
  ASSERT_EQ(allocation.status, 200);
  const std::string code =
      host->get("/v1/relay/allocations/" + allocation.body["allocationId"].get<std::string>() +
                "/joincode").body.value("joinCode", "");
  // Players sharing one address (a LAN behind one router) each mistype a few times.
  for (int p = 0; p < 5; ++p) {
    auto typist = player();
    // Five players with 8 tries each make 40 wrong codes, 22222220 to 22222227 for each player.
    // All must get 404: a 429 here would mean that the tries of different players are added up.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(typist->post("/v1/relay/join", {{"joinCode", "2222222" + std::to_string(i)}}).status, 404);
  }
  // A further player with the real code must get in, even after those 40 failures.
  EXPECT_EQ(player()->post("/v1/relay/join", {{"joinCode", code}}).status, 200);
}

class ExpiringTokensTest : public ServicesFixture {
 protected:
  // Cuts the token lifetime so that the test can outwait it. The first request in the test has to
  // come before the token ends.
  std::vector<std::string> serverArgs() const override { return {"--token-lifetime", "1"}; }
};

TEST_F(ExpiringTokensTest, AnExpiredTokenIsRefusedWithACodeThatSaysSo) {
  auto client = player();
  EXPECT_EQ(client->get("/v1/lobbies/joined").status, 200);
  // Half as long again as the lifetime of 1 second, which leaves a margin.
  std::this_thread::sleep_for(1500ms);
  Reply reply = client->get("/v1/lobbies/joined");
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.body["error"].value("kind", ""), "auth");
  EXPECT_EQ(reply.body["error"].value("code", ""), "token_expired") << reply.body.dump();
  // A fresh sign-in is good again.
  client->signIn();
  EXPECT_EQ(client->get("/v1/lobbies/joined").status, 200);
}

}  // namespace
}  // namespace openride::services::testing

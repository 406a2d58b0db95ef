// Lobby life: create, join, the player limit, who sees which data, and which
// calls only the host may make.
#include <atomic>
#include <set>
#include <thread>

#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// Walks lobbies through their life over HTTP, with a separate signed-in client for each player.
// Tests create a lobby as its host, act on it as guests, members or strangers, and then check both
// the status codes and what a later read shows. The fixture adds nothing to its base; the two
// helpers below supply room data with mixed visibility and reduce a lobby to its player ids.
// Several tests count exact results, so they depend on starting with no other lobbies on the
// server.
class LobbyTest : public ServicesFixture {};

// One entry for each visibility, so the number of keys a reader sees tells which rule was applied:
// three for the host, two for a member, one for a stranger.
Json roomData() {
  return {{"START_KEY", {{"value", "JOINME42"}, {"visibility", "member"}}},
          {"VERSION", {{"value", "1.2.9"}, {"visibility", "public"}}},
          {"HOST_NOTE", {{"value", "secret"}, {"visibility", "private"}}}};
}

// Being a set, this ignores order but also hides a player listed twice; tests that care about
// double seats check the size of "players" as well.
std::set<std::string> playerIds(const Json& lobby) {
  std::set<std::string> out;
  for (const Json& p : lobby.at("players")) out.insert(p.at("id").get<std::string>());
  return out;
}

TEST_F(LobbyTest, CreateReturnsTheLobbyWithTheHostAsOnlyPlayer) {
  auto host = player();
  Json lobby = host->createLobby("Praia", 5, false, roomData());
  EXPECT_FALSE(lobby.at("id").get<std::string>().empty());
  EXPECT_EQ(lobby.at("name"), "Praia");
  EXPECT_EQ(lobby.at("maxPlayers"), 5);
  // The host takes a seat on creation: 5 - 1 = 4.
  EXPECT_EQ(lobby.at("availableSlots"), 4);
  EXPECT_EQ(lobby.at("isPrivate"), false);
  EXPECT_EQ(lobby.at("hostId"), host->playerId());
  EXPECT_EQ(playerIds(lobby), std::set<std::string>{host->playerId()});
  EXPECT_TRUE(lobby.at("created").is_string());
  EXPECT_EQ(lobby.at("data").at("START_KEY").at("value"), "JOINME42");

  // A second read shows that the lobby was stored and not merely echoed in the create reply.
  Reply fetched = host->get("/v1/lobbies/" + lobby.at("id").get<std::string>());
  ASSERT_EQ(fetched.status, 200) << fetched.message();
  EXPECT_EQ(fetched.body.at("name"), "Praia");
}

TEST_F(LobbyTest, JoinCountsPlayersOnceAndRefusesAFullLobby) {
  auto host = player();
  auto first = player();
  auto second = player();
  // Two seats, one of them the host's, so a single join fills the lobby.
  const std::string id = host->createLobby("Pequena", 2).at("id");

  Reply joined = first->post("/v1/lobbies/" + id + "/join", Json::object());
  ASSERT_EQ(joined.status, 200) << joined.message();
  EXPECT_EQ(joined.body.at("availableSlots"), 0);
  EXPECT_EQ(playerIds(joined.body), (std::set<std::string>{host->playerId(), first->playerId()}));
  // Joining again is not a second seat.
  Reply again = first->post("/v1/lobbies/" + id + "/join", Json::object());
  EXPECT_EQ(again.status, 200);
  // Counted on the raw array, since the set from playerIds would hide a duplicate.
  EXPECT_EQ(again.body.at("players").size(), 2u);

  Reply full = second->post("/v1/lobbies/" + id + "/join", Json::object());
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.body.at("error").at("kind"), "lobby");
  EXPECT_NE(full.message().find("full"), std::string::npos) << full.message();

  Reply list = first->get("/v1/lobbies/joined");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body.at("ids"), Json::array({id}));
  // A refused join must leave no trace in the player's own list.
  EXPECT_EQ(second->get("/v1/lobbies/joined").body.at("ids"), Json::array());

  // A leaving player frees the seat for the one who was refused.
  EXPECT_EQ(first->del("/v1/lobbies/" + id + "/players/" + first->playerId()).status, 204);
  // The same call gave 409 above; only the freed seat has changed since.
  EXPECT_EQ(second->post("/v1/lobbies/" + id + "/join", Json::object()).status, 200);
}

// Twelve players compete for the three seats the host leaves free. If the server checked for room
// and added the player in separate steps, two joins could both see the last seat and the lobby
// would end up with more than four.
TEST_F(LobbyTest, RacingJoinsNeverOverfillALobby) {
  auto host = player();
  const std::string id = host->createLobby("Corrida", 4).at("id");
  std::vector<std::unique_ptr<ServicesClient>> racers;
  // Sign-ins happen before any thread starts, so the joins overlap as closely as possible. Each
  // thread then uses a client of its own.
  for (int i = 0; i < 12; ++i) racers.push_back(player());
  std::atomic<int> joined{0}, full{0}, other{0};
  std::vector<std::thread> threads;
  for (auto& racer : racers)
    threads.emplace_back([&, client = racer.get()] {
      // The conditional below selects the counter itself, not its value, so the increment lands on
      // one of the three atomics. Anything but 200 or 409 goes to "other", which must stay at
      // zero.
      const int status = client->post("/v1/lobbies/" + id + "/join", Json::object()).status;
      (status == 200 ? joined : status == 409 ? full : other)++;
    });
  // The threads use the counters and clients by reference or pointer, so they must end before the
  // totals are read and before those locals go away.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(joined, 3);
  EXPECT_EQ(full, 9);
  EXPECT_EQ(other, 0);
  Reply lobby = host->get("/v1/lobbies/" + id);
  EXPECT_EQ(lobby.body.at("players").size(), 4u);
  EXPECT_EQ(lobby.body.at("availableSlots"), 0);
}

TEST_F(LobbyTest, DataIsShownByVisibility) {
  auto host = player();
  auto member = player();
  auto stranger = player();
  const std::string id = host->createLobby("Vis", 4, false, roomData()).at("id");
  member->post("/v1/lobbies/" + id + "/join", Json::object());

  struct Case {
    const char* who;
    ServicesClient* client;
    std::set<std::string> keys;
  } cases[] = {
      {"host", host.get(), {"START_KEY", "VERSION", "HOST_NOTE"}},
      {"member", member.get(), {"START_KEY", "VERSION"}},
      {"stranger", stranger.get(), {"VERSION"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> seen;
    // The reply is kept in a local because items() refers into its body; looping over a temporary
    // reply could leave the loop with a dangling reference.
    const Reply fetched = c.client->get("/v1/lobbies/" + id);
    for (const auto& [key, entry] : fetched.body.at("data").items()) seen.insert(key);
    EXPECT_EQ(seen, c.keys) << "GET as " << c.who;
    // The list view follows the same rule.
    Reply page = c.client->post("/v1/lobbies/query", Json::object());
    ASSERT_EQ(page.body.at("results").size(), 1u);
    // Emptied between the two views, or keys from the GET would mask ones missing from the query.
    seen.clear();
    for (const auto& [key, entry] : page.body.at("results")[0].at("data").items()) seen.insert(key);
    EXPECT_EQ(seen, c.keys) << "query as " << c.who;
  }
}

TEST_F(LobbyTest, OnlyTheHostDeletesHeartbeatsOrRemovesOthers) {
  auto host = player();
  auto guest = player();
  auto other = player();
  const std::string id = host->createLobby("Host", 4).at("id");
  guest->post("/v1/lobbies/" + id + "/join", Json::object());
  other->post("/v1/lobbies/" + id + "/join", Json::object());

  // The refusals come first, while all three players are still seated and the lobby exists, so a
  // 403 is about who asks and not about a missing target.
  EXPECT_EQ(guest->del("/v1/lobbies/" + id).status, 403);
  EXPECT_EQ(guest->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 403);
  EXPECT_EQ(guest->del("/v1/lobbies/" + id + "/players/" + other->playerId()).status, 403);
  EXPECT_EQ(host->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 204);

  EXPECT_EQ(host->del("/v1/lobbies/" + id + "/players/" + other->playerId()).status, 204);
  // Three players less the removed one: the host and the guest.
  EXPECT_EQ(host->get("/v1/lobbies/" + id).body.at("players").size(), 2u);

  EXPECT_EQ(host->del("/v1/lobbies/" + id).status, 204);
  EXPECT_EQ(host->get("/v1/lobbies/" + id).status, 404);
  EXPECT_EQ(guest->post("/v1/lobbies/" + id + "/join", Json::object()).status, 404);
  // Deleting the lobby also clears it from the lists of those who were in it.
  EXPECT_EQ(guest->get("/v1/lobbies/joined").body.at("ids"), Json::array());
}

TEST_F(LobbyTest, TheHostLeavingEndsTheLobby) {
  auto host = player();
  auto guest = player();
  const std::string id = host->createLobby("Sai", 4).at("id");
  guest->post("/v1/lobbies/" + id + "/join", Json::object());
  // The same route by which a guest merely gives up a seat; for the host it takes the whole lobby
  // with it.
  EXPECT_EQ(host->del("/v1/lobbies/" + id + "/players/" + host->playerId()).status, 204);
  EXPECT_EQ(guest->get("/v1/lobbies/" + id).status, 404);
}

TEST_F(LobbyTest, PrivateLobbiesAreNeverListedButCanBeJoinedById) {
  auto host = player();
  auto guest = player();
  const std::string secretId = host->createLobby("Secreta", 4, true).at("id");
  host->createLobby("Aberta", 4, false);
  // A count far above the two lobbies rules out paging as the reason the private one is absent.
  Reply page = guest->post("/v1/lobbies/query", {{"count", 100}});
  ASSERT_EQ(page.status, 200);
  ASSERT_EQ(page.body.at("results").size(), 1u);
  EXPECT_EQ(page.body.at("results")[0].at("name"), "Aberta");
  EXPECT_EQ(guest->post("/v1/lobbies/" + secretId + "/join", Json::object()).status, 200);
}

TEST_F(LobbyTest, MissingOrUnknownTokensAreRefused) {
  // Built directly instead of through player(), so it starts without a token.
  ServicesClient anonymous(server_->httpPort());
  Reply missing = anonymous.post("/v1/lobbies/query", Json::object());
  EXPECT_EQ(missing.status, 401);
  EXPECT_EQ(missing.body.at("error").at("kind"), "auth");
  anonymous.setToken("bm90LWEtcmVhbC10b2tlbg==");
  EXPECT_EQ(anonymous.post("/v1/lobbies/query", Json::object()).status, 401);
  // The relay's routes must refuse the same token, not only the lobby ones.
  EXPECT_EQ(anonymous.post("/v1/relay/allocations", {{"maxConnections", 2}}).status, 401);

  auto a = player();
  auto b = player();
  // The other tests count on this: each call to player() must yield a distinct identity, or joins
  // by "different" players would collapse into one seat.
  EXPECT_NE(a->playerId(), b->playerId());
  EXPECT_NE(a->token(), b->token());
}

}  // namespace
}  // namespace openride::services::testing

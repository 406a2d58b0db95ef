// The admin JSON an operator scripts against: who may call it, what bad input
// gets, and that each panel's numbers are the server's real ones.
#include <thread>

#include "core/services/RelayWire.h"
#include "services/SqliteDatabase.h"
#include "services/SqliteStore.h"
#include "tests/services/OperatorClient.h"
#include "tests/services/RelayTestSupport.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Uses the system clock and not the steady one, because the results are compared with times stored
// by the server, counted in milliseconds since the epoch.
std::int64_t wallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class AdminApiTest : public OperatorFixture {};

TEST_F(AdminApiTest, EveryAdminEndpointNeedsTheOperatorKey) {
  auto somePlayer = player();
  // Gives the DELETE row below a real lobby to remove.
  const std::string lobbyId = somePlayer->createLobby("Kept", 4).at("id");
  struct Endpoint {
    const char* method;
    std::string path;
    int withKey;
  } endpoints[] = {
      {"GET", "/v1/admin/lobbies", 200},
      {"GET", "/v1/admin/players", 200},
      {"GET", "/v1/admin/relays", 200},
      {"GET", "/v1/admin/adverts", 200},
      {"DELETE", "/v1/admin/lobbies/" + lobbyId, 204},
      {"GET", "/v1/admin/nothing", 404},
  };
  // Wrong bearers count against the address's allowance of wrong keys, so
  // they are tried on the reading and the deleting endpoint only.
  struct Caller {
    const char* what;
    std::string bearer;
    std::string cookie;
    bool everywhere;
  } refused[] = {
      {"no credentials", "", "", true},
      {"a made-up session", "", "openride_console=" + std::string(64, 'a'), true},
      {"a wrong key", "operator-key-for-tests-012345678X", "", false},
      {"a player's token", somePlayer->token(), "", false},
  };
  auto call = [](OperatorClient& client, const Endpoint& e) {
    return std::string(e.method) == "GET" ? client.get(e.path) : client.del(e.path);
  };
  for (const Endpoint& e : endpoints) {
    for (const Caller& c : refused) {
      // Leaves two endpoints, the lobby list and the deletion, for the two wrong bearers: four bad
      // keys in all.
      if (!c.everywhere && e.path != "/v1/admin/lobbies" && std::string(e.method) != "DELETE")
        continue;
      // A new client for each call keeps the credentials of one caller from reaching the next.
      OperatorClient client(server_->httpPort());
      client.bearer = c.bearer;
      client.cookie = c.cookie;
      OperatorReply reply = call(client, e);
      EXPECT_EQ(reply.status, 401) << e.method << " " << e.path << " with " << c.what;
      EXPECT_EQ(reply.body["error"].value("kind", ""), "operator") << e.path;
    }
    // The key holder comes after the refused callers, so the 204 for the deletion also shows that
    // none of them removed the lobby. The unknown path gives 404 only here; without the key it
    // gives 401 like the others.
    EXPECT_EQ(call(*withKey(), e).status, e.withKey) << e.method << " " << e.path;
  }
  EXPECT_EQ(somePlayer->get("/v1/lobbies/" + lobbyId).status, 404) << "the operator deleted it";
  EXPECT_EQ(server_->log().find(kKey), std::string::npos) << "the key must never be logged";
}

TEST_F(AdminApiTest, BadParametersAreRefusedWithTheirName) {
  // The cases cover numbers out of range and text that is not a number. In count=5x the leading
  // digit must not be enough for the value to pass as 5.
  struct Case {
    const char* path;
    int status;
    const char* messageHas;
  } cases[] = {
      {"/v1/admin/lobbies?offset=-1", 400, "offset"},
      {"/v1/admin/lobbies?offset=ten", 400, "offset"},
      {"/v1/admin/lobbies?count=0", 400, "count"},
      {"/v1/admin/lobbies?count=101", 400, "count"},
      {"/v1/admin/lobbies?count=5x", 400, "count"},
      {"/v1/admin/players?hours=0", 400, "hours"},
      {"/v1/admin/players?hours=49", 400, "hours"},
  };
  auto admin = withKey();
  for (const Case& c : cases) {
    OperatorReply reply = admin->get(c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    // The message must name the parameter, so that a caller who sent several knows which one to
    // correct.
    EXPECT_NE(reply.message().find(c.messageHas), std::string::npos) << c.path << ": " << reply.message();
  }
  // One byte over the limit of 64 that the message has to state.
  OperatorReply longName = admin->get("/v1/admin/lobbies?name=" + std::string(65, 'n'));
  EXPECT_EQ(longName.status, 400);
  EXPECT_NE(longName.message().find("64 bytes"), std::string::npos) << longName.message();
  EXPECT_EQ(admin->del("/v1/admin/lobbies/no-such-lobby").status, 404);
  // A path with no lobby id must match nothing, and so must not delete.
  EXPECT_EQ(admin->del("/v1/admin/lobbies/").status, 404);
}

TEST_F(AdminApiTest, LobbiesAreNewestFirstWithJoinTimesFilteredAndPaged) {
  auto host = player();
  auto guest = player();
  const std::int64_t before = wallMs();
  const Json first = host->createLobby("Alpha Ride", 4, false, {{"version", {{"value", "1.4.2"}}}});
  // Times are in milliseconds, so lobbies created back to back could share one and leave their
  // order open. The pauses keep them apart.
  std::this_thread::sleep_for(5ms);
  host->createLobby("beta 100%_done", 2);
  std::this_thread::sleep_for(5ms);
  host->createLobby("alpha night", 8, true);
  ASSERT_EQ(guest->post("/v1/lobbies/" + first.at("id").get<std::string>() + "/join", Json::object())
                .status,
            200);
  const std::int64_t after = wallMs();

  auto admin = withKey();
  OperatorReply all = admin->get("/v1/admin/lobbies");
  ASSERT_EQ(all.status, 200) << all.message();
  EXPECT_EQ(all.body.at("total"), 3);
  std::vector<std::string> names;
  for (const Json& lobby : all.body.at("lobbies")) names.push_back(lobby.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"alpha night", "beta 100%_done", "Alpha Ride"}))
      << "newest first, private ones too";

  // With the newest first, index 2 is the lobby created first, the one that was given a version
  // and a guest.
  const Json& ride = all.body.at("lobbies").at(2);
  EXPECT_EQ(ride.at("version"), "1.4.2");
  EXPECT_EQ(all.body.at("lobbies").at(0).at("version"), nullptr);
  ASSERT_EQ(ride.at("players").size(), 2u);
  EXPECT_EQ(ride.at("players")[0].at("id"), host->playerId());
  // The host is a member from the creation on, so both times must be identical and not just close.
  EXPECT_EQ(ride.at("players")[0].at("joinedMs"), ride.at("createdMs"));
  EXPECT_EQ(ride.at("players")[1].at("id"), guest->playerId());
  // The guest's join happened between the two clock readings, so its time has to lie within them.
  EXPECT_GE(ride.at("players")[1].at("joinedMs").get<std::int64_t>(), before);
  EXPECT_LE(ride.at("players")[1].at("joinedMs").get<std::int64_t>(), after);
  EXPECT_EQ(ride.at("hostId"), host->playerId());
  EXPECT_GE(ride.at("lastHeartbeatMs").get<std::int64_t>(), before);

  // Names match in part and without regard to case. %25 decodes to a percent sign, which as an SQL
  // wildcard would match all three lobbies; taken literally it finds only the one that contains
  // it.
  struct Filter {
    const char* query;
    std::vector<std::string> names;
    // Counts all the matches, not just those on the page: count=1&offset=1 returns the second
    // newest lobby alone with a total of 3, and an offset past the end returns none, still with 3.
    int total;
  } filters[] = {
      {"name=ALPHA", {"alpha night", "Alpha Ride"}, 2},
      {"name=alpha%20ri", {"Alpha Ride"}, 1},
      {"name=100%25_", {"beta 100%_done"}, 1},
      {"name=%25", {"beta 100%_done"}, 1},
      {"name=_x", {}, 0},
      {"count=1&offset=1", {"beta 100%_done"}, 3},
      {"count=2&offset=2", {"Alpha Ride"}, 3},
      {"offset=50", {}, 3},
  };
  for (const Filter& f : filters) {
    OperatorReply page = admin->get(std::string("/v1/admin/lobbies?") + f.query);
    ASSERT_EQ(page.status, 200) << f.query << ": " << page.message();
    std::vector<std::string> got;
    for (const Json& lobby : page.body.at("lobbies")) got.push_back(lobby.at("name"));
    EXPECT_EQ(got, f.names) << f.query;
    EXPECT_EQ(page.body.at("total"), f.total) << f.query;
  }
}

TEST_F(AdminApiTest, PlayersPanelCountsTheSignInsOfEachMinute) {
  auto admin = withKey();
  OperatorReply none = admin->get("/v1/admin/players");
  ASSERT_EQ(none.status, 200);
  // Asking with the operator key must not itself count as a sign-in.
  EXPECT_EQ(none.body.at("signInsLastHour"), 0);
  EXPECT_EQ(none.body.at("perMinute"), Json::array());

  std::vector<std::unique_ptr<ServicesClient>> players;
  for (int i = 0; i < 3; ++i) players.push_back(player());
  OperatorReply three = admin->get("/v1/admin/players?hours=2");
  ASSERT_EQ(three.status, 200) << three.message();
  EXPECT_EQ(three.body.at("signInsLastHour"), 3);
  EXPECT_EQ(three.body.at("signInsLastDay"), 3);
  EXPECT_EQ(three.body.at("hours"), 2);
  // The sign-ins may fall on either side of a minute boundary, say 2 and 1, so the test adds up
  // the minutes instead of expecting a single entry.
  std::int64_t counted = 0;
  for (const Json& minute : three.body.at("perMinute")) {
    // Each entry carries the start of its minute, a multiple of 60,000 ms.
    EXPECT_EQ(minute.at("minuteMs").get<std::int64_t>() % 60000, 0);
    EXPECT_GE(minute.at("minuteMs").get<std::int64_t>(), three.body.at("sinceMs").get<std::int64_t>());
    counted += minute.at("count").get<std::int64_t>();
  }
  EXPECT_EQ(counted, 3);
}

TEST_F(AdminApiTest, RelaysPanelCountsForwardedDatagramsPerSecond) {
  auto host = player();
  auto guest = player();
  Reply allocation = host->post("/v1/relay/allocations", {{"maxConnections", 2}});
  ASSERT_EQ(allocation.status, 200) << allocation.message();
  Reply code = host->get("/v1/relay/allocations/" +
                         allocation.body.at("allocationId").get<std::string>() + "/joincode");
  Reply joined = guest->post("/v1/relay/join", {{"joinCode", code.body.at("joinCode")}});
  ASSERT_EQ(joined.status, 200) << joined.message();
  // Each side has its own socket, and both must connect before any data is sent, since the relay
  // forwards from one to the other.
  relay::RelayDatagramClient hostSocket(relayAuthenticator()), guestSocket(relayAuthenticator());
  ASSERT_EQ(hostSocket.connect(connectionData(allocation.body, true), 10s).message(), "");
  ASSERT_EQ(guestSocket.connect(connectionData(joined.body, false), 10s).message(), "");

  const std::string payload(100, 'p');
  int delivered = 0;
  for (int i = 0; i < 20; ++i) {
    guestSocket.send(relaywire::kHostConnection,
                     reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    // Datagrams may be lost, so the test counts those that arrive instead of demanding 20. Waiting
    // after each send also spreads the load.
    if (awaitEvent(hostSocket, relay::RelayEvent::Type::Data, 200ms)) ++delivered;
  }
  ASSERT_GT(delivered, 0);

  // The second under way is not reported, so wait for the meter to close it.
  auto admin = withKey();
  std::int64_t datagrams = 0, bytes = 0;
  Json latest;
  // Polls until the panel accounts for every datagram the host received, or until 10 seconds have
  // passed; the checks below then decide.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline && datagrams < delivered;) {
    std::this_thread::sleep_for(200ms);
    OperatorReply relays = admin->get("/v1/admin/relays");
    ASSERT_EQ(relays.status, 200) << relays.message();
    ASSERT_EQ(relays.body.at("relays").size(), 1u);
    latest = relays.body.at("relays")[0];
    // Each reply lists its seconds in full, so sums carried over from the last poll would count
    // them twice.
    datagrams = bytes = 0;
    for (const Json& second : latest.at("seconds")) {
      datagrams += second.at("datagrams").get<std::int64_t>();
      bytes += second.at("bytes").get<std::int64_t>();
    }
  }
  // The relay may have forwarded datagrams that the host did not see in time, so the count lies
  // between those delivered and the 20 sent.
  EXPECT_GE(datagrams, delivered);
  EXPECT_LE(datagrams, 20);
  // At least 100 bytes for each datagram, so 20 of them need 2,000 or more. It is a lower bound,
  // so bytes counted beyond the payload do not matter.
  EXPECT_GE(bytes, datagrams * static_cast<std::int64_t>(payload.size()));
  EXPECT_EQ(latest.at("allocations"), 1);
  EXPECT_EQ(latest.at("boundPeers"), 2);
  EXPECT_EQ(latest.at("address"), "127.0.0.1:" + std::to_string(server_->relayPort()));
}

TEST_F(AdminApiTest, AdvertsPanelShowsTheStoredCountersPerUnit) {
  EXPECT_EQ(withKey()->get("/v1/admin/adverts").body, (Json{{"units", Json::array()}}));

  const std::string db = folder_ / "services.db";
  {
    // The store lives in its own scope and closes the database before the server process opens it.
    SqliteStore store(db);
    // Counts for the same unit add up: with the third call, banner-main reaches 10+5 requests, 8+4
    // fills, 7+4 impressions and 2+1 clicks. The other unit stays separate.
    store.addAdvertCounts({"banner-main", 10, 8, 7, 2, 0});
    store.addAdvertCounts({"rewarded-garage", 4, 3, 3, 1, 3});
    store.addAdvertCounts({"banner-main", 5, 4, 4, 1, 0});
  }
  // A second server is started on the prepared database, so its panel must show counts that it did
  // not collect itself.
  ServerProcess withCounts({"--db", db, "--operator-key-file", keyFile_});
  ASSERT_TRUE(withCounts.started()) << withCounts.log();
  OperatorClient admin(withCounts.httpPort());
  admin.bearer = kKey;
  OperatorReply adverts = admin.get("/v1/admin/adverts");
  ASSERT_EQ(adverts.status, 200) << adverts.message();
  EXPECT_EQ(adverts.body.at("units"),
            Json::parse(R"([
              {"unit": "banner-main", "requests": 15, "fills": 12, "impressions": 11, "clicks": 3, "rewards": 0},
              {"unit": "rewarded-garage", "requests": 4, "fills": 3, "impressions": 3, "clicks": 1, "rewards": 3}
            ])"));
  // SIGTERM must lead to an orderly exit with code 0, not to death by the signal.
  EXPECT_EQ(withCounts.stop(SIGTERM), 0);
}

TEST(OperatorStoreTest, ADatabaseFromBeforeJoinTimesGainsThemAndKeepsItsMembers) {
  const test::TempFolder folder("store-join-times");
  const std::string path = folder / "services.db";
  {
    // Builds the older layout by hand, with no column for a join time in lobby_members, and closes
    // it before the store opens the same file.
    SqliteDatabase old(path);
    // The heartbeat of 9e15 lies far beyond the present in milliseconds, so the room cannot look
    // abandoned. One member out of four leaves space for the guest added below.
    old.execute(
        "CREATE TABLE lobbies (id TEXT PRIMARY KEY, name TEXT NOT NULL, max_players INTEGER NOT NULL,"
        "  player_count INTEGER NOT NULL, is_private INTEGER NOT NULL, host_id TEXT NOT NULL,"
        "  created INTEGER NOT NULL, last_heartbeat INTEGER NOT NULL, data TEXT NOT NULL);"
        "CREATE TABLE lobby_members (lobby_id TEXT NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,"
        "  player_id TEXT NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (lobby_id, player_id));"
        "INSERT INTO lobbies VALUES ('old', 'Old room', 4, 1, 0, 'host', 1000, 9e15, '{}');"
        "INSERT INTO lobby_members VALUES ('old', 'host', 0);");
  }
  SqliteStore store(path);
  // This member joins after the upgrade, so the lobby now has one without a recorded time and one
  // with it.
  ASSERT_EQ(store.addMember("old", "guest", 0), JoinOutcome::Joined);
  const std::int64_t after = wallMs();
  OperatorLobbyPage page = store.operatorLobbies("", 0, 10, 0);
  ASSERT_EQ(page.lobbies.size(), 1u);
  // The host was stored with seq 0 and has to stay ahead of the newcomer. joinedMs runs parallel
  // to this list, so index 0 is the host in both.
  EXPECT_EQ(page.lobbies[0].lobby.players, (std::vector<std::string>{"host", "guest"}));
  ASSERT_EQ(page.lobbies[0].joinedMs.size(), 2u);
  EXPECT_EQ(page.lobbies[0].joinedMs[0], 0) << "joined before the time was kept";
  // The clock was read after the join, so the time cannot be later than that; a minute of slack
  // below it allows for a slow machine.
  EXPECT_GT(page.lobbies[0].joinedMs[1], after - 60'000);
  EXPECT_LE(page.lobbies[0].joinedMs[1], after);
}

}  // namespace
}  // namespace openride::services::testing

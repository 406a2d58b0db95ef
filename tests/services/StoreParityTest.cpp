// One table of API cases, run against a server on SQLite and against one on
// PostgreSQL and Redis: the client cannot tell which store answers.
#include <gtest/gtest.h>

#include <csignal>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "tests/services/FleetServers.h"
#include "tests/services/OperatorClient.h"
#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"
#include "tests/support/TempFolder.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// Goes both to the server, as --operator-key, and to the operator client, as its bearer. The two
// must stay equal.
constexpr const char* kOperatorKey = "operator-key-for-parity-0123456789";

// Hands a case its clients, knowing nothing but the port. The server behind that port must
// therefore still be running while a case uses it, and a case cannot tell which store it is on.
struct Players {
  std::uint16_t port;
  /// The operator's client, with the key.
  std::unique_ptr<OperatorClient> operatorClient() const {
    auto client = std::make_unique<OperatorClient>(port);
    client->bearer = kOperatorKey;
    return client;
  }
  // Signs in anew on each call, so a case that writes player() three times has three separate
  // players.
  std::unique_ptr<ServicesClient> operator()() const {
    auto client = std::make_unique<ServicesClient>(port);
    client->signIn();
    return client;
  }
};

// Keeps the order of the reply, so that callers can compare sorting as well as content. An error
// reply has no "results", and at() then throws, which ends the test as failed.
std::vector<std::string> names(const Reply& page) {
  std::vector<std::string> out;
  for (const Json& lobby : page.body.at("results")) out.push_back(lobby.at("name"));
  return out;
}

// A set, because the order of the players is not compared here. It would also hide a player listed
// twice, which is why the repeated join below checks the size of the array instead.
std::set<std::string> ids(const Json& lobby) {
  std::set<std::string> out;
  for (const Json& p : lobby.at("players")) out.insert(p.at("id").get<std::string>());
  return out;
}

// An ASSERT inside run returns from that function only. The test then still stops the server and
// goes on with the next case.
struct ApiCase {
  const char* name;
  std::function<void(const Players&)> run;
};

// Run in this order, each against a server process and database of its own. The exact totals below
// (six lobbies, three requests) count on no other case having added to them.
const std::vector<ApiCase> kCases = {
    {"lobby life: create, join once, full, leave frees the seat, host ends it",
     [](const Players& player) {
       auto host = player(), first = player(), second = player();
       // The host takes one of the two seats, so `first` fills the lobby and `second` is refused
       // with 409.
       const Json lobby = host->createLobby("Praia", 2, false,
                                            {{"K", {{"value", "v"}, {"visibility", "member"}}},
                                             {"P", {{"value", "p"}, {"visibility", "public"}}}});
       const std::string id = lobby.at("id");
       Reply joined = first->post("/v1/lobbies/" + id + "/join", Json::object());
       ASSERT_EQ(joined.status, 200) << joined.message();
       EXPECT_EQ(ids(joined.body), (std::set<std::string>{host->playerId(), first->playerId()}));
       // Joining again succeeds without taking another seat: there are still two players, not
       // three.
       EXPECT_EQ(first->post("/v1/lobbies/" + id + "/join", Json::object()).body.at("players").size(), 2u);
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/join", Json::object()).status, 409);
       // Member data is for members only.
       EXPECT_TRUE(first->get("/v1/lobbies/" + id).body.at("data").contains("K"));
       EXPECT_FALSE(second->get("/v1/lobbies/" + id).body.at("data").contains("K"));
       EXPECT_EQ(first->get("/v1/lobbies/joined").body.at("ids"), Json::array({id}));
       // A player leaves by deleting their own entry. The seat must really be free afterwards, as
       // the same `second` that got 409 now gets 200.
       EXPECT_EQ(first->del("/v1/lobbies/" + id + "/players/" + first->playerId()).status, 204);
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/join", Json::object()).status, 200);
       // By now `second` is a member, so the 403 shows that membership is not enough for a
       // heartbeat: it takes the host.
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 403);
       EXPECT_EQ(host->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 204);
       EXPECT_EQ(host->del("/v1/lobbies/" + id).status, 204);
       EXPECT_EQ(second->get("/v1/lobbies/" + id).status, 404);
       // Ending the lobby also ends the membership of those still in it.
       EXPECT_EQ(second->get("/v1/lobbies/joined").body.at("ids"), Json::array());
     }},
    {"listing: filters, byte order of names, private lobbies hidden, pages that do not repeat",
     [](const Players& player) {
       auto host = player(), guest = player();
       // The order of creation matters further down: newest first, these read delta, gamma, alpha,
       // Zeta, beta.
       for (const char* name : {"beta", "Zeta", "alpha", "gamma", "delta"}) host->createLobby(name, 4);
       host->createLobby("hidden", 4, true);
       const Json byName = {{"order", Json::array({{{"field", "name"}}})}, {"count", 100}};
       // Upper case sorts before lower case by bytes, in either store.
       EXPECT_EQ(names(guest->post("/v1/lobbies/query", byName)),
                 (std::vector<std::string>{"Zeta", "alpha", "beta", "delta", "gamma"}));
       // "Zeta" is left out along with alpha and beta, because 'Z' (0x5A) is below 'c' (0x63) by
       // bytes. A comparison that ignored case would let it in.
       const Json filtered = {{"filters", Json::array({{{"field", "name"}, {"op", "ge"}, {"value", "c"}}})},
                              {"order", Json::array({{{"field", "name"}, {"asc", false}}})}};
       EXPECT_EQ(names(guest->post("/v1/lobbies/query", filtered)),
                 (std::vector<std::string>{"gamma", "delta"}));
       guest->post("/v1/lobbies/query", Json::object());
       // Five public lobbies in pages of two, newest first: delta and gamma, then alpha and Zeta,
       // then beta.
       Json paged = {{"count", 2}, {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
       std::vector<std::string> seen;
       // Three pages are enough. The bound of five ends the loop if the token never becomes null,
       // and the comparison of `seen` then reports the repeats.
       for (int page = 0; page < 5; ++page) {
         Reply r = guest->post("/v1/lobbies/query", paged);
         ASSERT_EQ(r.status, 200) << r.message();
         for (const std::string& n : names(r)) seen.push_back(n);
         // A null token marks the last page. Otherwise the same query is sent again with the token
         // added, so the order and the page size stay as they were.
         if (r.body.at("continuationToken").is_null()) break;
         paged["continuationToken"] = r.body["continuationToken"];
         if (page == 0) host->createLobby("late", 4);  // newer than the cursor: not on later pages
       }
       EXPECT_EQ(seen, (std::vector<std::string>{"delta", "gamma", "alpha", "Zeta", "beta"}));
       // A lobby for four has three free seats once its host is in. The five public ones and
       // "late" make six; "hidden" has three free seats too but must not be counted.
       const Json slots = {{"filters", Json::array({{{"field", "availableSlots"}, {"op", "eq"}, {"value", "3"}}})}};
       EXPECT_EQ(guest->post("/v1/lobbies/query", slots).body.at("results").size(), 6u);
     }},
    {"relay: allocation, join code for the host only, a join meets the host's relay",
     [](const Players& player) {
       auto host = player(), guest = player();
       Reply allocation = host->post("/v1/relay/allocations", {{"maxConnections", 3}});
       ASSERT_EQ(allocation.status, 200) << allocation.message();
       const std::string id = allocation.body.at("allocationId");
       // The guest is signed in but did not make this allocation, hence 403 and not 401.
       EXPECT_EQ(guest->get("/v1/relay/allocations/" + id + "/joincode").status, 403);
       Reply code = host->get("/v1/relay/allocations/" + id + "/joincode");
       ASSERT_EQ(code.status, 200) << code.message();
       Reply joined = guest->post("/v1/relay/join", {{"joinCode", code.body.at("joinCode")}});
       ASSERT_EQ(joined.status, 200) << joined.message();
       // The join code has to lead back to the host's allocation and the same relay, yet the two
       // sides get different keys.
       EXPECT_EQ(joined.body.at("hostAllocationId"), id);
       EXPECT_EQ(joined.body.at("relay"), allocation.body.at("relay"));
       EXPECT_NE(joined.body.at("key"), allocation.body.at("key"));
       EXPECT_EQ(guest->post("/v1/relay/join", {{"joinCode", "ZZZZZZZZ"}}).status, 404);
     }},
    {"racing joins never overfill a lobby",
     [](const Players& player) {
       auto host = player();
       // Four seats less the host's leave three for ten racers, so three must succeed and seven
       // must be refused.
       const std::string id = host->createLobby("Corrida", 4).at("id");
       std::vector<std::unique_ptr<ServicesClient>> racers;
       // All sign in before the first thread starts, so that only the joins race.
       for (int i = 0; i < 10; ++i) racers.push_back(player());
       std::atomic<int> joined{0}, full{0};
       std::vector<std::thread> threads;
       // Each thread has a client to itself; they share just the id, which none of them changes,
       // and the atomic counters.
       for (auto& racer : racers)
         threads.emplace_back([&, client = racer.get()] {
           const int status = client->post("/v1/lobbies/" + id + "/join", Json::object()).status;
           (status == 200 ? joined : full)++;
         });
       for (std::thread& t : threads) t.join();
       EXPECT_EQ(joined, 3);
       EXPECT_EQ(full, 7);
       // The stored lobby must agree with the replies: the host and three winners, with no seat
       // left.
       const Json lobby = host->get("/v1/lobbies/" + id).body;
       EXPECT_EQ(lobby.at("players").size(), 4u);
       EXPECT_EQ(lobby.at("availableSlots"), 0);
     }},
    {"the operator's view: lobbies by a part of the name as typed, members with join times, sign-ins",
     [](const Players& player) {
       auto host = player(), guest = player();
       // The names hold % and _, which are wildcards in an SQL LIKE. Unescaped, "serra_" would
       // match SerraXAlta as well and give two.
       host->createLobby("100% Praia", 3);
       const std::string id = host->createLobby("Serra_Alta", 3).at("id");
       host->createLobby("SerraXAlta", 3);
       guest->post("/v1/lobbies/" + id + "/join", Json::object());
       auto admin = player.operatorClient();
       OperatorReply found = admin->get("/v1/admin/lobbies?name=serra_");
       ASSERT_EQ(found.status, 200) << found.message();
       EXPECT_EQ(found.body.at("total"), 1) << "_ is a character, not a wildcard";
       ASSERT_EQ(found.body.at("lobbies").size(), 1u);
       const Json& members = found.body["lobbies"][0].at("players");
       ASSERT_EQ(members.size(), 2u);
       // Members come in the order they joined, the host first, so the guest is at index 1.
       EXPECT_EQ(members[1].at("id"), guest->playerId());
       EXPECT_GT(members[1].at("joinedMs").get<std::int64_t>(), 0);
       // %25 is an encoded percent sign. As a character it is found in "100% Praia" alone; as a
       // wildcard it would match all three lobbies.
       EXPECT_EQ(admin->get("/v1/admin/lobbies?name=%25").body.at("total"), 1);
       EXPECT_EQ(admin->get("/v1/admin/lobbies").body.at("total"), 3);
       EXPECT_EQ(admin->del("/v1/admin/lobbies/" + id).status, 204);
       EXPECT_EQ(guest->get("/v1/lobbies/" + id).status, 404);
       // A lower bound: the host and the guest have both signed in during this case.
       EXPECT_GE(admin->get("/v1/admin/players").body.at("signInsLastHour").get<int>(), 2);
     }},
    {"house adverts: a consenting player's own rotation, and every request and event counted",
     [](const Players& player) {
       auto someone = player();
       std::vector<std::string> served;
       for (int i = 0; i < 3; ++i) {
         Reply r = someone->post("/v1/ads/request", {{"unit", "openride-interstitial"}, {"npa", 0}});
         ASSERT_EQ(r.status, 200) << r.message();
         served.push_back(r.body.at("creative").at("id"));
       }
       // The adverts must go A, B, A: the second request differs from the first, and the third
       // comes back to it.
       EXPECT_NE(served[0], served[1]);
       EXPECT_EQ(served[0], served[2]);
       EXPECT_EQ(someone->post("/v1/ads/events", {{"unit", "openride-interstitial"}, {"creative", served[2]},
                                                  {"event", "impression"}}).status,
                 204);
       OperatorReply stats = player.operatorClient()->get("/v1/ads/stats");
       ASSERT_EQ(stats.status, 200) << stats.message();
       // Three requests were all filled and one impression was reported, so a number that is off
       // means a lost or doubled count.
       EXPECT_EQ(stats.body.at("units").at("openride-interstitial"),
                 (Json{{"requests", 3}, {"fills", 3}, {"impressions", 1}, {"clicks", 0}, {"rewards", 0}}));
     }},
    {"sign-in: a token works until it is wrong",
     [](const Players& player) {
       auto someone = player();
       EXPECT_EQ(someone->get("/v1/lobbies/joined").status, 200);
       // One more character spoils a token that worked a moment ago, so the 401 can only come from
       // the token.
       someone->setToken(someone->token() + "x");
       EXPECT_EQ(someone->get("/v1/lobbies/joined").status, 401);
     }},
};

class StoreParityTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StoreParityTest, EveryApiCaseAnswersAlike) {
  // Made a std::string so that the text is compared, not the pointers.
  const bool fleet = std::string(GetParam()) == "postgresql";
  // Stays null for SQLite. For the fleet it is declared outside the loop, as one Redis serves all
  // the cases and must outlive their servers.
  std::unique_ptr<RedisServer> redis;
  // All players sign in from this machine, so the limit is set far above the eleven that the
  // largest case needs.
  std::vector<std::string> args{"--sign-ins-per-address", "100000", "--operator-key", kOperatorKey,
                                "--adverts", "content/ads"};
  if (fleet) {
    redis = std::make_unique<RedisServer>();
    const FleetAbsence absent = fleetAbsence(PostgresServer::shared(), *redis);
    // Checked before `missing`, so that a failure is reported as one and does not pass for a
    // skipped test.
    if (!absent.failure.empty()) FAIL() << absent.failure;
    if (!absent.missing.empty()) GTEST_SKIP() << absent.missing;
  }
  // Declared before the loop so that the database files outlast the servers using them.
  const test::TempFolder folder("parity");
  int run = 0;
  for (const ApiCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A copy per case; otherwise the database options of earlier cases would pile up.
    std::vector<std::string> caseArgs = args;
    // A file, so that reads go through the reader connections beside the writer.
    if (!fleet) caseArgs.insert(caseArgs.end(), {"--db", folder / ("case" + std::to_string(++run) + ".db")});
    if (fleet) {
      for (std::string a : {std::string("--store"), PostgresServer::shared().freshDatabase(),
                            std::string("--cache"), redis->address()})
        caseArgs.push_back(a);
    }
    ServerProcess server(caseArgs);
    ASSERT_TRUE(server.started()) << server.log();
    c.run(Players{server.httpPort()});
    // Reached even when the case failed an ASSERT, so a clean exit is checked then too.
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();
  }
}

// The value picks the store as well as naming the test: anything but "postgresql" runs on SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, StoreParityTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace openride::services::testing

// One table of API cases, run against a server on SQLite and against one on
// PostgreSQL and Redis: the client cannot tell which store answers.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

#include "tests/services/FleetServers.h"
#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

struct Players {
  std::uint16_t port;
  std::unique_ptr<ServicesClient> operator()() const {
    auto client = std::make_unique<ServicesClient>(port);
    client->signIn();
    return client;
  }
};

std::vector<std::string> names(const Reply& page) {
  std::vector<std::string> out;
  for (const Json& lobby : page.body.at("results")) out.push_back(lobby.at("name"));
  return out;
}

std::set<std::string> ids(const Json& lobby) {
  std::set<std::string> out;
  for (const Json& p : lobby.at("players")) out.insert(p.at("id").get<std::string>());
  return out;
}

struct ApiCase {
  const char* name;
  std::function<void(const Players&)> run;
};

const std::vector<ApiCase> kCases = {
    {"lobby life: create, join once, full, leave frees the seat, host ends it",
     [](const Players& player) {
       auto host = player(), first = player(), second = player();
       const Json lobby = host->createLobby("Praia", 2, false,
                                            {{"K", {{"value", "v"}, {"visibility", "member"}}},
                                             {"P", {{"value", "p"}, {"visibility", "public"}}}});
       const std::string id = lobby.at("id");
       Reply joined = first->post("/v1/lobbies/" + id + "/join", Json::object());
       ASSERT_EQ(joined.status, 200) << joined.message();
       EXPECT_EQ(ids(joined.body), (std::set<std::string>{host->playerId(), first->playerId()}));
       EXPECT_EQ(first->post("/v1/lobbies/" + id + "/join", Json::object()).body.at("players").size(), 2u);
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/join", Json::object()).status, 409);
       // Member data is for members only.
       EXPECT_TRUE(first->get("/v1/lobbies/" + id).body.at("data").contains("K"));
       EXPECT_FALSE(second->get("/v1/lobbies/" + id).body.at("data").contains("K"));
       EXPECT_EQ(first->get("/v1/lobbies/joined").body.at("ids"), Json::array({id}));
       EXPECT_EQ(first->del("/v1/lobbies/" + id + "/players/" + first->playerId()).status, 204);
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/join", Json::object()).status, 200);
       EXPECT_EQ(second->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 403);
       EXPECT_EQ(host->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 204);
       EXPECT_EQ(host->del("/v1/lobbies/" + id).status, 204);
       EXPECT_EQ(second->get("/v1/lobbies/" + id).status, 404);
       EXPECT_EQ(second->get("/v1/lobbies/joined").body.at("ids"), Json::array());
     }},
    {"listing: filters, byte order of names, private lobbies hidden, pages that do not repeat",
     [](const Players& player) {
       auto host = player(), guest = player();
       for (const char* name : {"beta", "Zeta", "alpha", "gamma", "delta"}) host->createLobby(name, 4);
       host->createLobby("hidden", 4, true);
       const Json byName = {{"order", Json::array({{{"field", "name"}}})}, {"count", 100}};
       // Upper case sorts before lower case by bytes, in either store.
       EXPECT_EQ(names(guest->post("/v1/lobbies/query", byName)),
                 (std::vector<std::string>{"Zeta", "alpha", "beta", "delta", "gamma"}));
       const Json filtered = {{"filters", Json::array({{{"field", "name"}, {"op", "ge"}, {"value", "c"}}})},
                              {"order", Json::array({{{"field", "name"}, {"asc", false}}})}};
       EXPECT_EQ(names(guest->post("/v1/lobbies/query", filtered)),
                 (std::vector<std::string>{"gamma", "delta"}));
       guest->post("/v1/lobbies/query", Json::object());
       Json paged = {{"count", 2}, {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
       std::vector<std::string> seen;
       for (int page = 0; page < 5; ++page) {
         Reply r = guest->post("/v1/lobbies/query", paged);
         ASSERT_EQ(r.status, 200) << r.message();
         for (const std::string& n : names(r)) seen.push_back(n);
         if (r.body.at("continuationToken").is_null()) break;
         paged["continuationToken"] = r.body["continuationToken"];
         if (page == 0) host->createLobby("late", 4);  // newer than the cursor: not on later pages
       }
       EXPECT_EQ(seen, (std::vector<std::string>{"delta", "gamma", "alpha", "Zeta", "beta"}));
       const Json slots = {{"filters", Json::array({{{"field", "availableSlots"}, {"op", "eq"}, {"value", "3"}}})}};
       EXPECT_EQ(guest->post("/v1/lobbies/query", slots).body.at("results").size(), 6u);
     }},
    {"relay: allocation, join code for the host only, a join meets the host's relay",
     [](const Players& player) {
       auto host = player(), guest = player();
       Reply allocation = host->post("/v1/relay/allocations", {{"maxConnections", 3}});
       ASSERT_EQ(allocation.status, 200) << allocation.message();
       const std::string id = allocation.body.at("allocationId");
       EXPECT_EQ(guest->get("/v1/relay/allocations/" + id + "/joincode").status, 403);
       Reply code = host->get("/v1/relay/allocations/" + id + "/joincode");
       ASSERT_EQ(code.status, 200) << code.message();
       Reply joined = guest->post("/v1/relay/join", {{"joinCode", code.body.at("joinCode")}});
       ASSERT_EQ(joined.status, 200) << joined.message();
       EXPECT_EQ(joined.body.at("hostAllocationId"), id);
       EXPECT_EQ(joined.body.at("relay"), allocation.body.at("relay"));
       EXPECT_NE(joined.body.at("key"), allocation.body.at("key"));
       EXPECT_EQ(guest->post("/v1/relay/join", {{"joinCode", "ZZZZZZZZ"}}).status, 404);
     }},
    {"sign-in: a token works until it is wrong",
     [](const Players& player) {
       auto someone = player();
       EXPECT_EQ(someone->get("/v1/lobbies/joined").status, 200);
       someone->setToken(someone->token() + "x");
       EXPECT_EQ(someone->get("/v1/lobbies/joined").status, 401);
     }},
};

class StoreParityTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StoreParityTest, EveryApiCaseAnswersAlike) {
  const bool fleet = std::string(GetParam()) == "postgresql";
  std::unique_ptr<RedisServer> redis;
  std::vector<std::string> args{"--sign-ins-per-address", "100000"};
  if (fleet) {
    redis = std::make_unique<RedisServer>();
    const std::string problem = fleetProblem(PostgresServer::shared(), *redis);
    if (!problem.empty()) GTEST_SKIP() << problem;
  }
  for (const ApiCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> caseArgs = args;
    if (fleet) {
      for (std::string a : {std::string("--store"), PostgresServer::shared().freshDatabase(),
                            std::string("--cache"), redis->address()})
        caseArgs.push_back(a);
    }
    ServerProcess server(caseArgs);
    ASSERT_TRUE(server.started()) << server.log();
    c.run(Players{server.httpPort()});
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreParityTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace openride::services::testing

// Several instances on one PostgreSQL store and one Redis: HTTP instances
// that answer alike, relays found through the registry, an instance killed
// mid-run, and a kill -9 during writes that loses nothing acknowledged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "services/postgres/PostgresStore.h"
#include "tests/services/FleetServers.h"
#include "tests/services/RelayTestSupport.h"
#include "tests/services/ServerProcess.h"

namespace openride::services::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using relay::RelayDatagramClient;
using relay::RelayEvent;

// Each test gets its own Redis and a new database on the shared cluster, so lobbies and relays of
// one test never show up in another. Tests start the instances they need through instance(), and
// these share state only through store_ and redis_.
class FleetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    redis_ = std::make_unique<RedisServer>();
    const FleetAbsence absent = fleetAbsence(PostgresServer::shared(), *redis_);
    // Failure comes before missing: a server that broke must fail the test even when the other one
    // is merely not installed. Either way SetUp returns here and the test body does not run.
    if (!absent.failure.empty()) FAIL() << absent.failure;
    if (!absent.missing.empty()) GTEST_SKIP() << absent.missing;
    // Must stay below the checks, because creating a database needs the running cluster.
    store_ = PostgresServer::shared().freshDatabase();
  }

  /// An instance of the fleet serving `half` ("--http" or "--relay"), or both when empty.
  std::unique_ptr<ServerProcess> instance(const std::string& half,
                                          std::vector<std::string> args = {}) {
    // The high sign-in limit is needed because the players of a test all come from this machine's
    // address.
    args.insert(args.end(), {"--store", store_, "--cache", redis_->address(),
                             "--sign-ins-per-address", "100000"});
    // Port 0 lets the system pick a free port, so several instances can run side by side; tests
    // read the real one from httpPort() or relayPort().
    if (half.empty() || half == "--http") args.insert(args.end(), {"--http", "127.0.0.1:0"});
    if (half.empty() || half == "--relay") args.insert(args.end(), {"--relay", "127.0.0.1:0"});
    auto server = std::make_unique<ServerProcess>(args, ServerProcess::Addresses::AsGiven);
    // ASSERT cannot be used in a function that returns a value, so callers check started()
    // themselves before going on.
    EXPECT_TRUE(server->started()) << server->log();
    return server;
  }

  static std::unique_ptr<ServicesClient> player(const ServerProcess& server) {
    auto client = std::make_unique<ServicesClient>(server.httpPort());
    client->signIn();
    return client;
  }

  /// The same player, talking to another instance.
  static std::unique_ptr<ServicesClient> samePlayerOn(const ServerProcess& server,
                                                      const ServicesClient& player) {
    // Carries the token over instead of signing in again, so a request that succeeds shows that
    // the other instance accepts a session it did not create.
    auto client = std::make_unique<ServicesClient>(server.httpPort());
    client->setToken(player.token());
    return client;
  }

  // Held by pointer so that a test can stop Redis early with reset().
  std::unique_ptr<RedisServer> redis_;
  std::string store_;
};

std::uint16_t relayPortOf(const Json& allocation) { return allocation.at("relay").at("port"); }

// Runs the fleet in stages that build on each other: shared lobbies, allocations spread over both
// relays, a message through a relay, then instances stopped one by one. The order matters, since
// later steps use the lobby and tokens made earlier and expect fewer instances alive.
TEST_F(FleetTest, TwoHttpInstancesAndTwoRelaysServeOneFleet) {
  auto relayA = instance("--relay");
  auto relayB = instance("--relay");
  auto httpA = instance("--http");
  auto httpB = instance("--http");
  ASSERT_TRUE(relayA->started() && relayB->started() && httpA->started() && httpB->started());
  EXPECT_EQ(relayA->httpPort(), 0) << "a relay instance serves no HTTP";
  EXPECT_EQ(httpA->relayPort(), 0) << "an HTTP instance runs no relay";

  // A lobby made on one instance is found, joined, beaten and ended on the other.
  auto host = player(*httpA);
  auto guest = player(*httpB);
  const std::string id = host->createLobby("Frota", 4).at("id");
  Reply listed = guest->post("/v1/lobbies/query", Json::object());
  ASSERT_EQ(listed.status, 200) << listed.message();
  // Exactly one result can be asked for because the database is new to this test.
  ASSERT_EQ(listed.body.at("results").size(), 1u);
  EXPECT_EQ(guest->post("/v1/lobbies/" + id + "/join", Json::object()).status, 200);
  EXPECT_EQ(host->get("/v1/lobbies/" + id).body.at("players").size(), 2u);
  auto hostOnB = samePlayerOn(*httpB, *host);
  EXPECT_EQ(hostOnB->post("/v1/lobbies/" + id + "/heartbeat", Json::object()).status, 204);

  // Allocations go to the least loaded relay, so two in a row land on both;
  // a client joining through the other HTTP instance meets its host's relay.
  Reply first = host->post("/v1/relay/allocations", {{"maxConnections", 2}});
  Reply second = host->post("/v1/relay/allocations", {{"maxConnections", 2}});
  ASSERT_EQ(first.status, 200) << first.message();
  ASSERT_EQ(second.status, 200) << second.message();
  const std::set<std::uint16_t> relays{relayA->relayPort(), relayB->relayPort()};
  // Compared as sets because either relay may come first. If both allocations landed on one relay,
  // the left set would hold a single port and differ.
  EXPECT_EQ((std::set<std::uint16_t>{relayPortOf(first.body), relayPortOf(second.body)}), relays);
  const Reply code = host->get("/v1/relay/allocations/" + first.body.at("allocationId").get<std::string>() +
                               "/joincode");
  ASSERT_EQ(code.status, 200) << code.message();
  const Reply joined = guest->post("/v1/relay/join", {{"joinCode", code.body.at("joinCode")}});
  ASSERT_EQ(joined.status, 200) << joined.message();
  // The guest asked instance B with a code issued by A, so an equal port shows that the allocation
  // is shared, not local to one instance.
  EXPECT_EQ(relayPortOf(joined.body), relayPortOf(first.body));

  const MessageAuthenticator& auth = relayAuthenticator();
  RelayDatagramClient hostSocket(auth), guestSocket(auth);
  ASSERT_EQ(hostSocket.connect(connectionData(first.body, true), 10s).message(), "");
  ASSERT_EQ(guestSocket.connect(connectionData(joined.body, false), 10s).message(), "");
  const std::string text = "through the fleet";
  std::optional<RelayEvent> atHost;
  // Datagrams may be lost, so the message is sent again until it arrives: at most 20 tries of 500
  // ms, about 10 seconds.
  for (int attempt = 0; attempt < 20 && !atHost; ++attempt) {
    guestSocket.send(relaywire::kHostConnection, reinterpret_cast<const std::uint8_t*>(text.data()),
                     text.size());
    atHost = awaitEvent(hostSocket, RelayEvent::Type::Data, 500ms);
  }
  ASSERT_TRUE(atHost);
  EXPECT_EQ(std::string(atHost->payload.begin(), atHost->payload.end()), text);

  // One HTTP instance dies; the other keeps serving everything.
  EXPECT_EQ(httpA->stop(SIGKILL), -1);
  EXPECT_EQ(guest->get("/v1/lobbies/" + id).status, 200);
  EXPECT_EQ(player(*httpB)->post("/v1/lobbies/query", Json::object()).body.at("results").size(), 1u);

  // A relay that dies drops out of the registry within seconds.
  const std::uint16_t survivor = relayB->relayPort();
  EXPECT_EQ(relayA->stop(SIGKILL), -1);
  // The killed relay cannot sign itself off, so its entry has to lapse first. Without this pause
  // an allocation could still be sent to it.
  std::this_thread::sleep_for(3500ms);
  // Four in a row, because with a dead relay still listed the least-loaded choice could hit the
  // survivor once by luck.
  for (int i = 0; i < 4; ++i) {
    Reply later = hostOnB->post("/v1/relay/allocations", {{"maxConnections", 1}});
    ASSERT_EQ(later.status, 200) << later.message();
    EXPECT_EQ(relayPortOf(later.body), survivor);
  }
  EXPECT_EQ(relayB->stop(SIGTERM), 0) << relayB->log();
  // With no relay left, an allocation is refused rather than sent nowhere.
  EXPECT_EQ(hostOnB->post("/v1/relay/allocations", {{"maxConnections", 1}}).status, 503);
  EXPECT_EQ(httpB->stop(SIGTERM), 0) << httpB->log();
}

// Four players create lobbies in parallel while the server is killed, then a new process on the
// same store must know each lobby whose creation was answered with 200.
TEST_F(FleetTest, KillNineDuringWritesLosesNoAcknowledgedLobby) {
  auto server = instance("");
  ASSERT_TRUE(server->started());
  std::vector<std::unique_ptr<ServicesClient>> writers;
  for (int i = 0; i < 4; ++i) writers.push_back(player(*server));
  std::mutex mutex;
  std::vector<std::pair<const ServicesClient*, std::string>> acknowledged;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (auto& writer : writers)
    threads.emplace_back([&, client = writer.get()] {
      for (int n = 0; !stop; ++n) {
        Reply made = client->post("/v1/lobbies", {{"name", "w" + std::to_string(n)}, {"maxPlayers", 4}});
        if (made.status != 200) return;  // the server is gone
        std::lock_guard lock(mutex);
        // Recorded only after the reply. A lobby that was stored but not yet answered when the
        // kill came is not in the list, so the test claims nothing about it.
        acknowledged.emplace_back(client, made.body.at("id").get<std::string>());
      }
    });
  std::this_thread::sleep_for(700ms);
  // The kill comes before the stop flag so that it hits writers in the middle of their requests.
  // Setting the flag first could leave the server idle when it dies.
  EXPECT_EQ(server->stop(SIGKILL), -1);
  stop = true;
  for (std::thread& t : threads) t.join();
  ASSERT_GT(acknowledged.size(), 10u) << "too few writes to mean anything";

  auto restarted = instance("");
  ASSERT_TRUE(restarted->started());
  // Each lobby is read with its creator's old token, so the sessions must have survived the kill
  // as well.
  for (const auto& [writer, id] : acknowledged) {
    auto again = samePlayerOn(*restarted, *writer);
    EXPECT_EQ(again->get("/v1/lobbies/" + id).status, 200) << "lobby " << id << " was acknowledged";
  }
}

TEST_F(FleetTest, PlayersStillSignInAndPlayWhileRedisIsDown) {
  auto server = instance("");
  ASSERT_TRUE(server->started());
  auto before = player(*server);
  // Returns only when the Redis process has ended, so what follows runs without it. The first
  // player signed in while Redis was still up.
  redis_.reset();
  // The limits fall back to this instance's own counts; the store still answers.
  auto during = player(*server);
  const std::string id = during->createLobby("Sem cache", 3).at("id");
  EXPECT_EQ(before->post("/v1/lobbies/" + id + "/join", Json::object()).status, 200);
  EXPECT_EQ(server->stop(SIGTERM), 0) << server->log();
  // Shows that the fallback was really taken; without this line the test would also pass if the
  // server never noticed the loss.
  EXPECT_NE(server->log().find("limits: shared counts unreachable"), std::string::npos) << server->log();
}

/// The lobbies the sweeps of `log` removed, added up.
int sweptLobbies(const std::string& log) {
  int total = 0;
  const std::string mark = "lobby: removed ";
  // Logs with "lobby: removed 2" and later "lobby: removed 3" give 5; atoi stops at the first
  // character that is not a digit.
  for (auto at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    total += std::atoi(log.c_str() + at + mark.size());
  return total;
}

// Five silent lobbies and one with heartbeats live on two instances that both sweep. The silent
// ones must go in time, and the removals in both logs must add up to five.
TEST_F(FleetTest, TwoInstancesSweepEachSilentLobbyOnceAndInTime) {
  const std::vector<std::string> quick{"--lobby-timeout", "2"};
  auto first = instance("", quick);
  auto second = instance("", quick);
  ASSERT_TRUE(first->started() && second->started());
  auto host = player(*first);
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(host->createLobby("Mudo" + std::to_string(i), 2).at("id"));
  auto kept = host->createLobby("Vivo", 2).at("id").get<std::string>();
  auto hostOnSecond = samePlayerOn(*second, *host);
  // A timeout and a sweep period (a quarter timeout) later, with room for a slow machine.
  const auto until = std::chrono::steady_clock::now() + 3500ms;
  while (std::chrono::steady_clock::now() < until) {
    // The lobby was made on the first instance but its heartbeats go to the second, so both sweeps
    // must judge silence by the shared store.
    EXPECT_EQ(hostOnSecond->post("/v1/lobbies/" + kept + "/heartbeat", Json::object()).status, 204);
    std::this_thread::sleep_for(250ms);
  }
  for (const std::string& id : ids) EXPECT_EQ(hostOnSecond->get("/v1/lobbies/" + id).status, 404);
  EXPECT_EQ(host->get("/v1/lobbies/" + kept).status, 200) << "a lobby with heartbeats stays";
  ASSERT_EQ(first->stop(SIGTERM), 0);
  ASSERT_EQ(second->stop(SIGTERM), 0);
  // A lobby counted by both instances would push the sum above 5, as would removing the one kept
  // alive.
  EXPECT_EQ(sweptLobbies(first->log()) + sweptLobbies(second->log()), 5)
      << first->log() << second->log();
}

TEST_F(FleetTest, TheDatabasePasswordStaysOutOfTheLogAnOlderSchemaMovesOnANewerIsRefused) {
  const test::TempFolder folder("fleet-secret");
  const std::string password = "pw-" + std::to_string(getpid()) + "-never-logged";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the server reads it.
  std::ofstream(folder / "db.password") << password << "\n";
  auto server = instance("", {"--database-password-file", folder / "db.password"});
  ASSERT_TRUE(server->started());
  player(*server)->createLobby("Segredo", 2);
  EXPECT_EQ(server->stop(SIGTERM), 0) << server->log();
  // The cluster trusts local users and needs no password, so this checks only that the given one
  // is not printed.
  EXPECT_EQ(server->log().find(password), std::string::npos) << server->log();

  // A database one migration behind is moved forward at start.
  postgres::Connection database(store_, "");
  // Rewinds by hand the schema that the first server run created, so that run must come before
  // this line.
  database.execute("DROP TABLE advert_views; UPDATE schema_version SET version = 1");
  auto upgraded = instance("");
  ASSERT_TRUE(upgraded->started()) << upgraded->log();
  EXPECT_EQ(database.run("SELECT version FROM schema_version").integer(0, 0), postgres::knownSchemaVersion());
  // Also shows that the table is back, since counting rows in a missing table would be an error.
  EXPECT_EQ(database.run("SELECT COUNT(*) FROM advert_views").integer(0, 0), 0);
  EXPECT_EQ(upgraded->stop(SIGTERM), 0) << upgraded->log();

  // A later release moved the schema on; this binary must not write to it.
  database.execute("UPDATE schema_version SET version = 999");
  std::string output;
  // The server must end by itself with exit code 1 and name the version it found.
  EXPECT_EQ(runServerToEnd({"--store", store_, "--cache", redis_->address()}, output), 1);
  EXPECT_NE(output.find("schema is version 999, newer than this openride-services knows"),
            std::string::npos)
      << output;
}

}  // namespace
}  // namespace openride::services::testing

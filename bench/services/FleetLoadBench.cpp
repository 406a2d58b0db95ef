// Simulated players against one SQLite instance and against two instances on
// PostgreSQL and Redis, side by side in one run: 1,000 players over 200 rooms
// sign in, list, create, join, heartbeat and leave, as fast as 50 connections
// carry them. The two instances stand behind a load balancer that keeps each
// connection on one instance, so a room made on one is joined on the other.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "bench/services/ShippedServer.h"
#include "tests/services/FleetServers.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace openride;
using bench::Json;
using bench::Latencies;
using bench::microsSince;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPlayers = 1000;
constexpr int kRooms = 200;
constexpr int kConnections = 50;
constexpr auto kDuration = 4s;

// Thread c handles just the players whose index is c modulo 50, so no two threads touch the same
// Player and its fields need no lock. An empty token means not signed in yet.
struct Player {
  std::string id;
  std::string token;
  int step = 0;
};

struct LoadFigures {
  double requestsPerSecond = 0;
  double p50Ms = 0, p99Ms = 0;
  std::int64_t errors = 0;
};

/// Runs the players against `ports` (one connection's instance by its index).
LoadFigures runPlayers(const std::vector<std::uint16_t>& ports) {
  // Sized before any thread starts and not resized afterwards, so the references the threads take
  // into it stay valid.
  std::vector<Player> players(kPlayers);
  // Room ids by room number; an entry stays empty until the room's host has created it.
  std::vector<std::string> rooms(kRooms);
  std::mutex roomsMutex;
  std::atomic<std::int64_t> requests{0}, errors{0};
  std::vector<Latencies> latencies(kConnections);
  const auto end = Clock::now() + kDuration;
  std::vector<std::thread> connections;
  for (int c = 0; c < kConnections; ++c)
    connections.emplace_back([&, c] {
      // With two ports, even connections go to the first instance and odd ones to the second; with
      // one port, all go to it.
      httplib::Client http("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      // One call, timed and checked; its body when it succeeded.
      auto call = [&](const char* method, const std::string& path, const Player& who,
                      const Json& body) -> std::optional<Json> {
        httplib::Headers headers;
        // The sign-in call itself runs with an empty token and so carries no Authorization header.
        if (!who.token.empty()) headers = {{"Authorization", "Bearer " + who.token}};
        const auto start = Clock::now();
        httplib::Result reply = std::string(method) == "GET"      ? http.Get(path.c_str(), headers)
                                : std::string(method) == "DELETE" ? http.Delete(path.c_str(), headers)
                                                                  : http.Post(path.c_str(), headers, body.dump(),
                                                                              "application/json");
        // Failed calls are timed and counted as requests too. Parsing the reply falls outside the
        // measured time.
        latencies[static_cast<std::size_t>(c)].add(microsSince(start));
        ++requests;
        if (!reply || reply->status >= 300) {
          ++errors;
          return std::nullopt;
        }
        // An empty body is still a success and gives a null Json; nullopt is kept for failures.
        return reply->body.empty() ? Json() : Json::parse(reply->body, nullptr, false);
      };
      while (Clock::now() < end) {
        // Connection 3 carries players 3, 53, 103 and so on up to 953, twenty in all. The clock is
        // checked before each player as well, so a sweep stops partway when time is up.
        for (int i = c; i < kPlayers && Clock::now() < end; i += kConnections) {
          Player& p = players[static_cast<std::size_t>(i)];
          // Players 0 to 199 each host the room of their own number. Player 203 is a guest in room
          // 3, which makes five players a room, matching maxPlayers below.
          const bool host = i < kRooms;
          const int room = i % kRooms;
          std::string roomId;
          {
            // The id is copied so that the lock is released before the HTTP call; holding it
            // through a call would make the connections wait for each other.
            std::lock_guard lock(roomsMutex);
            roomId = rooms[static_cast<std::size_t>(room)];
          }
          // A player makes at most one call per sweep. If sign-in fails, the token stays empty and
          // the next sweep tries again.
          if (p.token.empty()) {
            if (auto in = call("POST", "/v1/auth/anonymous", p, Json::object())) {
              p.id = (*in)["playerId"];
              p.token = (*in)["token"];
            }
            continue;
          }
          // A host whose creation failed finds the id still empty on its next turn and repeats the
          // request.
          if (host && roomId.empty()) {
            if (auto made = call("POST", "/v1/lobbies", p,
                                 {{"name", "room" + std::to_string(room)}, {"maxPlayers", 5}})) {
              std::lock_guard lock(roomsMutex);
              rooms[static_cast<std::size_t>(room)] = (*made)["id"];
            }
            continue;
          }
          // Hosts alternate heartbeat and listing. Guests cycle through join, read, leave and
          // listing, so step values 4, 5, 6 and 7 repeat 0 to 3. A guest whose room has no id yet
          // lists instead, and its step still advances.
          const int step = p.step++ % (host ? 2 : 4);
          if (host || roomId.empty() || step == 3) {
            if (host && step == 0) call("POST", "/v1/lobbies/" + roomId + "/heartbeat", p, Json::object());
            else call("POST", "/v1/lobbies/query", p, {{"count", 20}});
          } else if (step == 0) {
            call("POST", "/v1/lobbies/" + roomId + "/join", p, Json::object());
          } else if (step == 1) {
            call("GET", "/v1/lobbies/" + roomId, p, Json());
          } else {
            call("DELETE", "/v1/lobbies/" + roomId + "/players/" + p.id, p, Json());
          }
        }
      }
    });
  // The samples may be read only after every thread has ended, since each adds to its own entry
  // without a lock.
  for (std::thread& t : connections) t.join();
  // Percentiles of separate connections can't be combined, so the raw samples are merged first.
  Latencies all;
  for (Latencies& l : latencies) all.samples.insert(all.samples.end(), l.samples.begin(), l.samples.end());
  LoadFigures figures;
  figures.requestsPerSecond = static_cast<double>(requests) / std::chrono::duration<double>(kDuration).count();
  // Samples are in microseconds: 2,500 becomes 2.5 ms.
  figures.p50Ms = all.at(0.5) / 1000;
  figures.p99Ms = all.at(0.99) / 1000;
  figures.errors = errors;
  return figures;
}

void report(benchmark::State& state, const std::string& name, const LoadFigures& f) {
  state.counters[name + "_req_per_s"] = f.requestsPerSecond;
  state.counters[name + "_p50_ms"] = f.p50Ms;
  state.counters[name + "_p99_ms"] = f.p99Ms;
  state.counters[name + "_errors"] = static_cast<double>(f.errors);
}

// The two setups are loaded one after the other, so they don't compete for the cores with both
// under load.
void BM_PlayersOnOneSqliteVsTwoOnPostgres(benchmark::State& state) {
  services::testing::RedisServer redis;
  auto& postgres = services::testing::PostgresServer::shared();
  const auto absent = services::testing::fleetAbsence(postgres, redis);
  // Either text being non-empty means the fleet can't be run, and the whole benchmark is skipped
  // with both joined as the reason.
  if (!absent.missing.empty() || !absent.failure.empty()) {
    state.SkipWithError((absent.missing + absent.failure).c_str());
    return;
  }
  const test::TempFolder folder("bench-fleet");
  for (auto _ : state) {
    bench::ShippedServer single({"--db", folder / "single.db"});
    const LoadFigures one = runPlayers({single.process.httpPort()});
    const std::string store = postgres.freshDatabase();
    // Both instances start with the same arguments, hence on the same store and the same cache.
    const std::vector<std::string> fleet{"--store", store, "--cache", redis.address()};
    bench::ShippedServer first(fleet), second(fleet);
    const LoadFigures two = runPlayers({first.process.httpPort(), second.process.httpPort()});
    report(state, "sqlite1", one);
    report(state, "fleet2", two);
    state.counters["ratio"] = two.requestsPerSecond / one.requestsPerSecond;
  }
}
// One iteration already holds two timed runs of 4 seconds, and another would merely overwrite the
// counters.
BENCHMARK(BM_PlayersOnOneSqliteVsTwoOnPostgres)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

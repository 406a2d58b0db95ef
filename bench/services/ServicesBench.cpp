// Cloud services figures of the binary as shipped (request log on), each
// against a baseline measured in the same run:
// - a lobby listing of 10,000 lobbies over HTTP, against SQLite running the
//   server's own query for the same rows on the server's database file;
// - relay round trip and forwarding rate on loopback, against a direct UDP echo.
// Latencies are reported as their median and 99th percentile.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/services/ShippedServer.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "services/LobbySql.h"
#include "services/ServiceClock.h"
#include "services/SqliteDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace openride;
using bench::Json;
using bench::Latencies;
using bench::microsSince;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using Server = bench::ShippedServer;

struct LobbyServer {
  test::TempFolder folder{"bench-services"};
  std::string database = folder / "services.db";
  Server server{{"--db", database}};
  services::SqliteDatabase direct{database};

  LobbyServer() {
    // Filled from a few clients at once: the figures are of reading.
    std::vector<std::thread> fillers;
    for (int t = 0; t < 8; ++t)
      fillers.emplace_back([this, t] {
        httplib::Client http("127.0.0.1", server.process.httpPort());
        for (int i = t; i < 10000; i += 8)
          http.Post("/v1/lobbies", server.auth,
                    Json{{"name", "room" + std::to_string(i)},
                         {"maxPlayers", 2 + i % 9},
                         {"data", {{"VERSION", {{"value", "1.0"}}}}}}.dump(),
                    "application/json");
      });
    for (std::thread& f : fillers) f.join();
  }
};

LobbyServer& lobbyServer() {
  static LobbyServer* server = new LobbyServer();
  return *server;
}

/// SQLite's own time for the rows `query` lists: the server's SQL on its file.
double sqliteMicros(services::SqliteDatabase& db, const services::LobbyQuery& query) {
  const auto start = Clock::now();
  const auto listing = services::lobbyListingSql(query, services::nowMs() - 3600 * 1000,
                                                 services::kSqliteLobbySql);
  auto rows = db.prepare(listing.sql);
  int index = 1;
  for (const services::FieldValue& value : listing.values) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) rows.bind(index++, *n);
    else rows.bind(index++, std::get<std::string>(value));
  }
  std::size_t bytes = 0;
  while (rows.step())
    for (int column = 0; column < 9; ++column) bytes += rows.text(column).size();
  benchmark::DoNotOptimize(bytes);
  return microsSince(start);
}

void listingVsSqlite(benchmark::State& state, const Json& body, const services::LobbyQuery& query) {
  LobbyServer& s = lobbyServer();
  Latencies http, sqlite;
  for (auto _ : state) {
    auto start = Clock::now();
    auto page = s.server.http->Post("/v1/lobbies/query", s.server.auth, body.dump(), "application/json");
    http.add(microsSince(start));
    sqlite.add(sqliteMicros(s.direct, query));
    if (!page || page->status != 200) state.SkipWithError("request failed");
  }
  state.counters["http_p50_us"] = http.at(0.5);
  state.counters["http_p99_us"] = http.at(0.99);
  state.counters["sqlite_p50_us"] = sqlite.at(0.5);
  state.counters["sqlite_p99_us"] = sqlite.at(0.99);
  state.counters["ratio_p50"] = http.at(0.5) / sqlite.at(0.5);
}

void BM_LobbyQueryOf10000(benchmark::State& state) {
  const Json body = {
      {"filters", Json::array({{{"field", "availableSlots"}, {"op", "gt"}, {"value", "-1"}}})},
      {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
  services::LobbyQuery query;
  query.filters.push_back({lobbywire::Field::AvailableSlots, lobbywire::Compare::Gt,
                           std::int64_t{-1}});
  query.order.push_back({lobbywire::Field::Created, false});
  listingVsSqlite(state, body, query);
}
BENCHMARK(BM_LobbyQueryOf10000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_LobbyQueryFilteredPageOf10000(benchmark::State& state) {
  const Json body = {{"count", 50},
                     {"filters", Json::array({{{"field", "maxPlayers"}, {"op", "eq"}, {"value", "5"}},
                                              {{"field", "name"}, {"op", "gt"}, {"value", "room5"}}})},
                     {"order", Json::array({{{"field", "name"}, {"asc", true}}})}};
  services::LobbyQuery query;
  query.count = 50;
  query.filters.push_back({lobbywire::Field::MaxPlayers, lobbywire::Compare::Eq,
                           std::int64_t{5}});
  query.filters.push_back({lobbywire::Field::Name, lobbywire::Compare::Gt,
                           std::string("room5")});
  query.order.push_back({lobbywire::Field::Name, true});
  listingVsSqlite(state, body, query);
}
BENCHMARK(BM_LobbyQueryFilteredPageOf10000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A host that sends every datagram back to its sender, through the relay.
// The relay sockets' binding proof, as the game computes it.
const services::MessageAuthenticator& relayAuthenticator() {
  static const sodium::SodiumAuthenticator authenticator;
  return authenticator;
}

struct RelayEcho {
  Server server;
  relay::RelayDatagramClient host{relayAuthenticator()}, client{relayAuthenticator()};
  std::atomic<bool> running{true};
  std::thread echo;

  RelayEcho() {
    Json allocation = server.post("/v1/relay/allocations", {{"maxConnections", 2}});
    auto code = server.http->Get(("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() +
                                  "/joincode").c_str(), server.auth);
    Json joined = server.post("/v1/relay/join", {{"joinCode", Json::parse(code->body)["joinCode"]}});
    if (!host.connect(data(allocation, true), 5s) || !client.connect(data(joined, false), 5s))
      throw std::runtime_error("relay bind failed");
    echo = std::thread([this] {
      while (running) {
        auto event = host.receive(50ms);
        if (event && event->type == relay::RelayEvent::Type::Data)
          host.send(event->connectionId, event->payload.data(), event->payload.size());
      }
    });
  }
  ~RelayEcho() {
    running = false;
    echo.join();
  }
  static services::RelayConnectionData data(const Json& a, bool isHost) {
    services::RelayConnectionData d;
    d.host = a["relay"]["host"];
    d.port = a["relay"]["port"];
    d.allocationId = a["allocationId"];
    std::string key = a["key"];
    d.key.resize(64);
    std::size_t length = 0;
    sodium_base642bin(d.key.data(), d.key.size(), key.data(), key.size(), nullptr, &length, nullptr,
                      sodium_base64_VARIANT_ORIGINAL);
    d.key.resize(length);
    d.isHost = isHost;
    return d;
  }
};

// The baseline: the same echo over one plain UDP socket pair.
struct DirectEcho {
  int server = -1, client = -1;
  std::atomic<bool> running{true};
  std::thread echo;

  DirectEcho() {
    server = socket(AF_INET, SOCK_DGRAM, 0);
    client = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(server, reinterpret_cast<sockaddr*>(&a), &length);
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    timeval timeout{0, 50000};
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    timeval clientTimeout{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &clientTimeout, sizeof clientTimeout);
    echo = std::thread([this] {
      std::uint8_t buffer[2048];
      while (running) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n > 0) sendto(server, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
      }
    });
  }
  ~DirectEcho() {
    running = false;
    echo.join();
    close(server);
    close(client);
  }
  bool roundTrip(const std::uint8_t* data, std::size_t size) {
    send(client, data, size, 0);
    std::uint8_t buffer[2048];
    return recv(client, buffer, sizeof buffer, 0) == static_cast<ssize_t>(size);
  }
};

void BM_RelayRoundTripVsDirect(benchmark::State& state) {
  RelayEcho relayed;
  DirectEcho direct;
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(0)), 0x5a);
  Latencies relayUs, directUs;
  std::int64_t lost = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    direct.roundTrip(payload.data(), payload.size());
    directUs.add(microsSince(start));
    start = Clock::now();
    relayed.client.send(0, payload.data(), payload.size());
    auto reply = relayed.client.receive(1s);
    relayUs.add(microsSince(start));
    if (!reply || reply->type != relay::RelayEvent::Type::Data) ++lost;
  }
  state.counters["direct_p50_us"] = directUs.at(0.5);
  state.counters["relay_p50_us"] = relayUs.at(0.5);
  state.counters["relay_p99_us"] = relayUs.at(0.99);
  state.counters["added_p50_us"] = relayUs.at(0.5) - directUs.at(0.5);
  state.counters["ratio_p50"] = relayUs.at(0.5) / directUs.at(0.5);
  state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_RelayRoundTripVsDirect)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Forwarding rate: bursts of datagrams client -> host (one way), counted at the host.
void BM_RelayForwardRateVsDirect(benchmark::State& state) {
  Server server;
  Json allocation = server.post("/v1/relay/allocations", {{"maxConnections", 1}});
  auto code = server.http->Get(("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() +
                                "/joincode").c_str(), server.auth);
  Json joined = server.post("/v1/relay/join", {{"joinCode", Json::parse(code->body)["joinCode"]}});
  relay::RelayDatagramClient host{relayAuthenticator()}, client{relayAuthenticator()};
  if (!host.connect(RelayEcho::data(allocation, true), 5s) ||
      !client.connect(RelayEcho::data(joined, false), 5s)) {
    state.SkipWithError("relay bind failed");
    return;
  }
  int sink = socket(AF_INET, SOCK_DGRAM, 0), source = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bind(sink, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(sink, reinterpret_cast<sockaddr*>(&a), &length);
  connect(source, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int big = 4 * 1024 * 1024;
  setsockopt(sink, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  setsockopt(host.nativeHandle(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  timeval timeout{0, 200000};
  setsockopt(sink, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  constexpr int kBurst = 2000;
  const std::vector<std::uint8_t> payload(200, 0x33);
  double relaySeconds = 0, directSeconds = 0;
  std::int64_t relayed = 0, directed = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBurst; ++i) send(source, payload.data(), payload.size(), 0);
    std::uint8_t buffer[2048];
    for (int i = 0; i < kBurst && recv(sink, buffer, sizeof buffer, 0) > 0; ++i) ++directed;
    directSeconds += microsSince(start) / 1e6;
    start = Clock::now();
    // Paced in small groups so the measure is the relay's forwarding, not socket-buffer overflow.
    int received = 0;
    for (int i = 0; i < kBurst; ++i) {
      client.send(0, payload.data(), payload.size());
      if (i % 32 == 31)
        while (auto event = host.receive(0ms)) received += event->type == relay::RelayEvent::Type::Data;
    }
    while (received < kBurst) {
      auto event = host.receive(200ms);
      if (!event) break;
      received += event->type == relay::RelayEvent::Type::Data;
    }
    relayed += received;
    relaySeconds += microsSince(start) / 1e6;
  }
  close(sink);
  close(source);
  state.counters["relay_per_s"] = static_cast<double>(relayed) / relaySeconds;
  state.counters["direct_per_s"] = static_cast<double>(directed) / directSeconds;
  state.counters["ratio"] = (static_cast<double>(relayed) / relaySeconds) /
                            (static_cast<double>(directed) / directSeconds);
  state.counters["delivered"] =
      static_cast<double>(relayed) / static_cast<double>(state.iterations() * kBurst);
}
BENCHMARK(BM_RelayForwardRateVsDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// Datagrams per second the relay of `server` forwards client -> host for
/// `pairs` rooms at once, each room's sender on a thread of its own.
double forwardRate(Server& server, int pairs, std::chrono::milliseconds duration) {
  struct Room {
    relay::RelayDatagramClient host{relayAuthenticator()}, client{relayAuthenticator()};
  };
  std::vector<std::unique_ptr<Room>> rooms;
  for (int i = 0; i < pairs; ++i) {
    Json allocation = server.post("/v1/relay/allocations", {{"maxConnections", 1}});
    auto code = server.http->Get(("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() +
                                  "/joincode").c_str(), server.auth);
    Json joined = server.post("/v1/relay/join", {{"joinCode", Json::parse(code->body)["joinCode"]}});
    auto room = std::make_unique<Room>();
    if (!room->host.connect(RelayEcho::data(allocation, true), 5s) ||
        !room->client.connect(RelayEcho::data(joined, false), 5s))
      return 0;
    int big = 4 * 1024 * 1024;
    setsockopt(room->host.nativeHandle(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    rooms.push_back(std::move(room));
  }
  const std::vector<std::uint8_t> payload(200, 0x33);
  std::atomic<std::int64_t> received{0};
  const auto end = Clock::now() + duration;
  std::vector<std::thread> senders;
  for (auto& room : rooms)
    senders.emplace_back([&, r = room.get()] {
      std::int64_t mine = 0;
      while (Clock::now() < end) {
        for (int i = 0; i < 32; ++i) r->client.send(0, payload.data(), payload.size());
        while (auto event = r->host.receive(0ms)) mine += event->type == relay::RelayEvent::Type::Data;
      }
      received += mine;
    });
  for (std::thread& t : senders) t.join();
  return static_cast<double>(received) / std::chrono::duration<double>(duration).count();
}

// Many rooms at once: the relay's sockets on every core against one socket
// on one thread, both the shipped binary.
void BM_RelayForwardRateManyRoomsAllCoresVsOne(benchmark::State& state) {
  Server one({"--relay-threads", "1"});
  Server all;
  const int pairs = static_cast<int>(state.range(0));
  double oneRate = 0, allRate = 0;
  for (auto _ : state) {
    oneRate = forwardRate(one, pairs, 1500ms);
    allRate = forwardRate(all, pairs, 1500ms);
  }
  state.counters["one_thread_per_s"] = oneRate;
  state.counters["all_cores_per_s"] = allRate;
  state.counters["ratio"] = oneRate > 0 ? allRate / oneRate : 0;
}
BENCHMARK(BM_RelayForwardRateManyRoomsAllCoresVsOne)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

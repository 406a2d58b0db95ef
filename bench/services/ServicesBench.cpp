// Cloud services figures, each against a baseline measured in the same run:
// - lobby query latency with 10,000 lobbies, against the cheapest signed-in
//   request, reading one lobby by id (the HTTP and sign-in cost every call pays);
// - relay round trip and forwarding rate on loopback, against a direct UDP echo.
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

#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "services/ServicesServer.h"

namespace {

using namespace openride;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Server {
  services::ServicesServer server;
  std::unique_ptr<httplib::Client> http;
  httplib::Headers auth;

  Server() : server(options()) {
    server.start();
    http = std::make_unique<httplib::Client>("127.0.0.1", server.httpPort());
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    auto reply = http->Post("/v1/auth/anonymous", "{}", "application/json");
    auth = {{"Authorization", "Bearer " + Json::parse(reply->body)["token"].get<std::string>()}};
  }
  static services::ServerOptions options() {
    services::ServerOptions o;
    o.httpPort = 0;
    o.relayPort = 0;
    o.settings.lobbyTimeoutSeconds = 3600;
    o.settings.relayTimeoutSeconds = 3600;
    // The bench fills the store from one player as fast as it can.
    o.settings.lobbyCreatesPerPlayer = 1000000;
    o.settings.lobbyCreatesPerAddress = 1000000;
    o.settings.relayDatagramsPerSecond = 1e7;
    o.logRequests = false;
    return o;
  }
  Json post(const std::string& path, const Json& body) {
    auto reply = http->Post(path.c_str(), auth, body.dump(), "application/json");
    return reply ? Json::parse(reply->body, nullptr, false) : Json();
  }
};

// The baseline request: reading one lobby by id, the cheapest signed-in call.
std::string baselinePath;

Server& lobbyServer() {
  static Server* server = [] {
    auto* s = new Server();
    for (int i = 0; i < 10000; ++i) {
      Json lobby = s->post("/v1/lobbies", {{"name", "room" + std::to_string(i)},
                              {"maxPlayers", 2 + i % 9},
                              {"data", {{"VERSION", {{"value", "1.0"}}}}}});
      if (i == 0) baselinePath = "/v1/lobbies/" + lobby["id"].get<std::string>();
    }
    return s;
  }();
  return *server;
}

void BM_LobbyQueryOf10000(benchmark::State& state) {
  Server& s = lobbyServer();
  const Json query = {
      {"filters", Json::array({{{"field", "availableSlots"}, {"op", "gt"}, {"value", "-1"}}})},
      {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
  double queryUs = 0, baselineUs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto page = s.http->Post("/v1/lobbies/query", s.auth, query.dump(), "application/json");
    queryUs += microsSince(start);
    start = Clock::now();
    auto joined = s.http->Get(baselinePath.c_str(), s.auth);
    baselineUs += microsSince(start);
    if (!page || page->status != 200 || !joined) state.SkipWithError("request failed");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["query_us"] = queryUs / n;
  state.counters["baseline_us"] = baselineUs / n;
  state.counters["ratio"] = queryUs / baselineUs;
  state.counters["queries_per_s"] = benchmark::Counter(n / (queryUs / 1e6));
}
BENCHMARK(BM_LobbyQueryOf10000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_LobbyQueryFilteredPageOf10000(benchmark::State& state) {
  Server& s = lobbyServer();
  const Json query = {{"count", 50},
                      {"filters", Json::array({{{"field", "maxPlayers"}, {"op", "eq"}, {"value", "5"}},
                                               {{"field", "name"}, {"op", "gt"}, {"value", "room5"}}})},
                      {"order", Json::array({{{"field", "name"}, {"asc", true}}})}};
  double queryUs = 0, baselineUs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto page = s.http->Post("/v1/lobbies/query", s.auth, query.dump(), "application/json");
    queryUs += microsSince(start);
    start = Clock::now();
    auto joined = s.http->Get(baselinePath.c_str(), s.auth);
    baselineUs += microsSince(start);
    if (!page || page->status != 200 || !joined) state.SkipWithError("request failed");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["query_us"] = queryUs / n;
  state.counters["ratio"] = queryUs / baselineUs;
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
  double relayUs = 0, directUs = 0;
  std::int64_t lost = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    direct.roundTrip(payload.data(), payload.size());
    directUs += microsSince(start);
    start = Clock::now();
    relayed.client.send(0, payload.data(), payload.size());
    auto reply = relayed.client.receive(1s);
    relayUs += microsSince(start);
    if (!reply || reply->type != relay::RelayEvent::Type::Data) ++lost;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["direct_us"] = directUs / n;
  state.counters["relay_us"] = relayUs / n;
  state.counters["added_us"] = (relayUs - directUs) / n;
  state.counters["ratio"] = relayUs / directUs;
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

}  // namespace

BENCHMARK_MAIN();

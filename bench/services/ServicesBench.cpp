// Cloud services figures of the binary as shipped (request log on), each
// against a baseline measured in the same run:
// - a lobby listing of 10,000 lobbies over HTTP, against SQLite running the
//   server's own query for the same rows on the server's database file;
// - the relay's figures (RelayBench.cpp) and a fleet's (FleetLoadBench.cpp).
// Latencies are reported as their median and 99th percentile.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/services/ShippedServer.h"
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

// The members depend on each other in the order declared: the path needs the folder, and the
// server and the direct connection both open that path. Reordering them would break construction.
struct LobbyServer {
  test::TempFolder folder{"bench-services"};
  std::string database = folder / "services.db";
  Server server{{"--db", database}};
  services::SqliteDatabase direct{database};

  LobbyServer() {
    // Filled from a few clients at once: the figures are of reading.
    std::vector<std::thread> fillers;
    // Eight threads stride through the numbers without overlap: thread 3 creates lobbies 3, 11, 19
    // and so on, 1,250 in total.
    for (int t = 0; t < 8; ++t)
      fillers.emplace_back([this, t] {
        httplib::Client http("127.0.0.1", server.process.httpPort());
        // maxPlayers runs from 2 to 10 by i % 9. Lobbies with remainder 3 get 5, about a ninth of
        // them, which the filtered benchmark selects.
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

// Built on first use and shared by both listing benchmarks, so the 10,000 lobbies are created
// once. The call comes before the timed loop, which keeps filling out of the figures.
LobbyServer& lobbyServer() {
  static LobbyServer* server = new LobbyServer();
  return *server;
}

/// SQLite's own time for the rows `query` lists: the server's SQL on its file.
double sqliteMicros(services::SqliteDatabase& db, const services::LobbyQuery& query) {
  // The time covers building the SQL, preparing it, binding its values and reading the rows.
  const auto start = Clock::now();
  const auto listing = services::lobbyListingSql(query, services::nowMs() - 3600 * 1000,
                                                 services::kSqliteLobbySql);
  auto rows = db.prepare(listing.sql);
  // SQLite numbers its parameters from 1, and the values are bound in the order the listing gives
  // them. One that isn't an integer must be a string, or std::get throws.
  int index = 1;
  for (const services::FieldValue& value : listing.values) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) rows.bind(index++, *n);
    else rows.bind(index++, std::get<std::string>(value));
  }
  // Every column's text is read so that SQLite has to produce it, as a server sending the rows
  // would. Handing the sum to DoNotOptimize keeps the compiler from dropping those reads.
  std::size_t bytes = 0;
  while (rows.step())
    for (int column = 0; column < 9; ++column) bytes += rows.text(column).size();
  benchmark::DoNotOptimize(bytes);
  return microsSince(start);
}

// `body` and `query` must describe the same listing, one as JSON and one as the server's own type;
// if just one is changed, the ratio compares different work. The two are timed in turn within each
// iteration, so both meet similar conditions on the machine.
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
  // How many times SQLite's own median the HTTP call takes: 900 against 300 microseconds gives 3.
  state.counters["ratio_p50"] = http.at(0.5) / sqlite.at(0.5);
}

// The filter passes every lobby with zero or more free slots, so it removes none of those and the
// ordering has the full set to deal with. Neither form sets a count, which leaves the page size at
// its default.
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

// Names compare as text, not as numbers. Lobby 57 has maxPlayers 5 and "room57" sorts after
// "room5", so it matches; lobby 12 also has 5, but "room12" sorts before and is left out.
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

}  // namespace

// Benchmarks register themselves through static objects, so this main also runs those of the other
// files linked into the program. A second BENCHMARK_MAIN among them would clash at link time.
BENCHMARK_MAIN();

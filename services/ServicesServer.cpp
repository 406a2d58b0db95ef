/*
 * Builds one server instance from its options, runs its background thread and takes it apart
 * again. start() checks the options, opens the store and optional fleet state, binds the relay and
 * HTTP ports, and then lets the two halves run. All of it hangs off one Running object, which
 * becomes visible to the other methods once start() has succeeded. A sweeper thread removes silent
 * lobbies and renews the relay's fleet entry. stop() undoes this in a fixed order: HTTP, sweeper,
 * fleet entry, relay, then the objects themselves.
 */
#include "services/ServicesServer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "services/AdminApi.h"
#include "services/AuthService.h"
#include "services/ConsoleFront.h"
#include "services/HttpApi.h"
#include "services/HouseAdsApi.h"
#include "services/HttpFront.h"
#include "services/LobbyService.h"
#include "services/OperatorAccess.h"
#include "services/RelayServer.h"
#include "services/RelayService.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"
#include "services/ServiceLog.h"
#include "services/SqliteStore.h"
#include "services/postgres/PostgresStore.h"
#include "services/redis/RedisFleetState.h"

namespace openride::services {
namespace {

// A relay says it is up this often, and counts as gone after three silences.
constexpr int kRelayAnnounceMs = 1000;
constexpr int kRelayLifetimeMs = 3 * kRelayAnnounceMs;

// Picks SQLite when no PostgreSQL address is given. The reference is not const because the
// password is wiped from the caller's options once the store has been built.
std::unique_ptr<ServiceStore> openStore(ServerOptions& options) {
  if (options.postgresLocation.empty()) return std::make_unique<SqliteStore>(options.databasePath);
  // Every thread that may hold a connection at once: HTTP workers, relay, sweeper.
  const int connections = std::clamp(options.httpThreads + 2, 2, 32);
  auto store = std::make_unique<postgres::PostgresStore>(options.postgresLocation,
                                                         options.databasePassword, connections);
  forgetSecret(options.databasePassword);
  return store;
}

// Returns null when no cache address is set, and callers read that null as "not in a fleet". The
// connection count follows the store's rule: 8 HTTP threads give 10, and 30 or more give 32.
std::unique_ptr<FleetState> openFleetState(ServerOptions& options) {
  if (options.cacheLocation.empty()) return nullptr;
  auto address = redis::parseRedisAddress(options.cacheLocation);
  if (!address) throw std::runtime_error("cannot use cache address " + options.cacheLocation);
  auto state = std::make_unique<redis::RedisFleetState>(*address, options.cachePassword,
                                                        std::clamp(options.httpThreads + 2, 2, 32));
  forgetSecret(options.cachePassword);
  return state;
}

}  // namespace

// Members are built in the order they are declared and destroyed in reverse, so the store and
// fleet must stay above the services that are handed references to them. Moving store below auth
// would pass a reference taken from an unset pointer.
struct ServicesServer::Running {
  explicit Running(ServerOptions& options)
      : store(openStore(options)),
        fleet(openFleetState(options)),
        auth(*store, options.settings),
        lobbies(*store, options.settings),
        instanceId(randomHexId(8)) {}

  std::unique_ptr<ServiceStore> store;
  std::unique_ptr<FleetState> fleet;
  AuthService auth;
  LobbyService lobbies;
  std::string instanceId;
  std::unique_ptr<RelayServer> relayServer;
  RelayAddress advertised;
  std::unique_ptr<RelayService> relay;
  std::unique_ptr<HttpApi> api;
  std::unique_ptr<OperatorAccess> operatorAccess;
  std::unique_ptr<AdminApi> admin;
  std::unique_ptr<ConsoleFront> console;
  std::unique_ptr<HouseAdsApi> adverts;
  std::unique_ptr<HttpFront> http;
  std::thread sweeper;
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex; the sweeper reads it as its wait condition.
  bool stopping = false;
};

ServicesServer::ServicesServer(ServerOptions options) : options_(std::move(options)) {}

ServicesServer::~ServicesServer() { stop(); }

namespace {

void announceRelay(FleetState& fleet, const std::string& id, const RelayAddress& address,
                   const RelayServer& relay) {
  // The load reported is the allocation count of the meter's latest second, or 0 before the meter
  // has any entry.
  const auto seconds = relay.meter().seconds();
  fleet.announce({id, address.host, address.port, seconds.empty() ? 0 : seconds.back().allocations},
                 kRelayLifetimeMs);
}

// In a fleet one instance sweeps per period. The delete is one statement, so
// even sweeps at once remove each lobby once: without Redis, every instance sweeps.
bool myTurnToSweep(FleetState* fleet, const std::string& instanceId, int periodMs) {
  // A lone instance has nobody to share turns with, so it sweeps every period.
  if (!fleet) return true;
  try {
    return fleet->takeTurn("lobby-sweep", instanceId, periodMs);
  } catch (const std::exception&) {
    // When the shared state cannot be reached, sweeping anyway is preferred to leaving dead
    // lobbies in the store.
    return true;
  }
}

}  // namespace

// Does nothing when already running. Everything is built in a local Running, so an exception on
// the way destroys the partial instance and leaves running_ empty. The sweeper thread is started
// last, since destroying a std::thread that was not joined would end the process.
void ServicesServer::start() {
  if (running_) return;
  if (!initialiseSecrets()) throw std::runtime_error("libsodium failed to initialise");
  if (!options_.serveHttp && !options_.serveRelay)
    throw std::runtime_error("nothing to serve: give --http, --relay or both");
  if (!options_.postgresLocation.empty() && options_.cacheLocation.empty())
    throw std::runtime_error("a PostgreSQL store needs --cache redis://HOST:PORT beside it");
  // True when exactly one half is served; an HTTP instance then has no relay of its own and must
  // find one through the fleet.
  if (options_.serveHttp != options_.serveRelay && options_.cacheLocation.empty())
    throw std::runtime_error("an HTTP or relay instance alone needs --cache, where relays are found");
  auto r = std::make_unique<Running>(options_);
  if (r->fleet) {
    r->auth.shareRates(*r->fleet);
    r->lobbies.shareRates(*r->fleet);
  }
  if (options_.serveRelay) {
    // hardware_concurrency() may return 0 when the count is unknown, which the clamp turns into
    // one thread.
    const int threads = options_.relayThreads > 0
                            ? options_.relayThreads
                            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
    r->relayServer = std::make_unique<RelayServer>(*r->store, options_.settings, threads);
    r->relayServer->open(options_.relayHost, options_.relayPort);
    // Read after open(), so that a requested port 0 has already become the real port players must
    // be told.
    r->advertised = {options_.relayPublicHost.empty() ? options_.relayHost : options_.relayPublicHost,
                     r->relayServer->port()};
  }
  if (options_.serveHttp) {
    r->relay = std::make_unique<RelayService>(*r->store, options_.settings, r->advertised);
    if (r->fleet) {
      // With a fleet, allocations are placed through the shared registry, even if this instance
      // also runs a relay.
      r->relay->placeOn(*r->fleet);
      r->relay->shareRates(*r->fleet);
    }
    r->api = std::make_unique<HttpApi>(r->auth, r->lobbies, *r->relay, options_.settings,
                                       options_.logRequests);
    if (!options_.operatorKey.empty()) {
      r->operatorAccess = std::make_unique<OperatorAccess>(options_.operatorKey);
      forgetSecret(options_.operatorKey);
      // Stands in for the meter when no relay runs here. Being static, it outlives the AdminApi
      // that is handed it.
      static const RelayMeter noRelay;
      r->admin = std::make_unique<AdminApi>(
          *r->store, *r->store, r->relayServer ? r->relayServer->meter() : noRelay,
          r->advertised.host + ":" + std::to_string(r->advertised.port), options_.settings);
      r->console = std::make_unique<ConsoleFront>(*r->operatorAccess, *r->admin);
      r->api->attachConsole(*r->console);
    }
    if (!options_.advertsFolder.empty()) {
      // The house adverts keep their counts in a store that knows them (both do).
      auto* advertStore = dynamic_cast<AdvertStore*>(r->store.get());
      if (!advertStore) throw std::runtime_error("house adverts (--adverts) need a store that keeps their counts");
      // The operator access is null here when no operator key was set, so this block has to come
      // after the one above.
      r->adverts = std::make_unique<HouseAdsApi>(AdvertCatalog::load(options_.advertsFolder), *advertStore, r->auth,
                                                 r->operatorAccess.get());
      if (r->fleet) r->adverts->shareRates(*r->fleet);
      r->api->attachAdverts(*r->adverts);
    }
    r->http = std::make_unique<HttpFront>(*r->api, options_.settings);
    // Binds the port now but serves later, so a port already taken fails start() before the relay
    // or sweeper threads run.
    r->http->listen(options_.httpHost, options_.httpPort);
  }
  if (r->relayServer) {
    r->relayServer->start();
    // Announced before the first request can be answered, so a fleet that
    // has just started places allocations at once.
    if (r->fleet) announceRelay(*r->fleet, r->instanceId, r->advertised, *r->relayServer);
  }
  if (r->http) r->http->start(options_.httpThreads);
  // The thread captures the plain pointer because r is moved into running_ below; the object
  // itself stays at the same address.
  Running* raw = r.get();
  // A quarter of the timeout keeps a lobby's removal within 1.25 timeouts of
  // its last heartbeat; the floor keeps the store from being polled in a loop.
  const auto period = std::chrono::milliseconds(
      std::clamp<std::int64_t>(secondsToMs(options_.settings.lobbyTimeoutSeconds) / 4, 50, 1000));
  r->sweeper = std::thread([raw, period] {
    std::unique_lock lock(raw->mutex);
    std::int64_t lastAnnounceMs = nowMs();
    // wait_for returns the predicate's value: false after a quiet period, which runs one pass, and
    // true once stopping is set, which ends the loop at once.
    while (!raw->wake.wait_for(lock, period, [raw] { return raw->stopping; })) {
      // Released during the pass, so stop() can set its flag without waiting for store or network
      // calls.
      lock.unlock();
      try {
        if (myTurnToSweep(raw->fleet.get(), raw->instanceId, static_cast<int>(period.count()))) {
          if (int removed = raw->lobbies.removeExpired())
            logLine("lobby: removed ", removed, " lobbies without heartbeat");
        }
        // Half a period of slack keeps a wake-up that comes slightly early from delaying the
        // announcement by a whole period. With a 30 s lobby timeout the period is 1000 ms and the
        // threshold 500 ms, so each pass announces; with a 2 s timeout it is 500 ms and 750 ms, so
        // every second pass does.
        if (raw->fleet && raw->relayServer && nowMs() - lastAnnounceMs >= kRelayAnnounceMs - period.count() / 2) {
          lastAnnounceMs = nowMs();
          announceRelay(*raw->fleet, raw->instanceId, raw->advertised, *raw->relayServer);
        }
      } catch (const std::exception& e) {
        // Caught inside the loop, because an exception leaving a thread function would terminate
        // the process; the next period tries again.
        logLine("sweep failed: ", e.what());
      }
      lock.lock();
    }
  });
  running_ = std::move(r);
}

// HTTP goes first, while the services its requests use still exist. The sweeper is joined before
// the relay is withdrawn, or a late pass could announce it again.
void ServicesServer::stop() {
  if (!running_) return;
  if (running_->http) running_->http->stop();
  {
    std::lock_guard lock(running_->mutex);
    running_->stopping = true;
  }
  running_->wake.notify_all();
  if (running_->sweeper.joinable()) running_->sweeper.join();
  if (running_->relayServer) {
    // Withdrawn first, so no new allocation lands on a relay that is going.
    if (running_->fleet) {
      try {
        running_->fleet->withdraw(running_->instanceId);
      } catch (const std::exception& e) {
        // A failed withdrawal must not keep the relay from stopping; the entry then lapses after
        // kRelayLifetimeMs.
        logLine("relay: could not leave the registry: ", e.what());
      }
    }
    running_->relayServer->stop();
  }
  running_.reset();
}

// Gives the port actually bound, or 0 when stopped or when this instance serves no HTTP.
std::uint16_t ServicesServer::httpPort() const {
  return running_ && running_->http ? running_->http->port() : 0;
}

std::uint16_t ServicesServer::relayPort() const {
  return running_ && running_->relayServer ? running_->relayServer->port() : 0;
}

}  // namespace openride::services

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

namespace openride::services {

struct ServicesServer::Running {
  explicit Running(const ServerOptions& options)
      : store(options.databasePath),
        auth(store, options.settings),
        lobbies(store, options.settings),
        relayServer(store, options.settings) {}

  SqliteStore store;
  AuthService auth;
  LobbyService lobbies;
  RelayServer relayServer;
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
  bool stopping = false;
};

ServicesServer::ServicesServer(ServerOptions options) : options_(std::move(options)) {}

ServicesServer::~ServicesServer() { stop(); }

void ServicesServer::start() {
  if (running_) return;
  if (!initialiseSecrets()) throw std::runtime_error("libsodium failed to initialise");
  auto r = std::make_unique<Running>(options_);
  r->relayServer.open(options_.relayHost, options_.relayPort);
  RelayAddress advertised{options_.relayPublicHost.empty() ? options_.relayHost
                                                           : options_.relayPublicHost,
                          r->relayServer.port()};
  r->relay = std::make_unique<RelayService>(r->store, options_.settings, advertised);
  r->api = std::make_unique<HttpApi>(r->auth, r->lobbies, *r->relay, options_.settings,
                                     options_.logRequests);
  if (!options_.operatorKey.empty()) {
    r->operatorAccess = std::make_unique<OperatorAccess>(options_.operatorKey);
    forgetSecret(options_.operatorKey);
    r->admin = std::make_unique<AdminApi>(
        r->store, r->store, r->relayServer.meter(),
        advertised.host + ":" + std::to_string(advertised.port), options_.settings);
    r->console = std::make_unique<ConsoleFront>(*r->operatorAccess, *r->admin);
    r->api->attachConsole(*r->console);
  }
  if (!options_.advertsFolder.empty()) {
    r->adverts = std::make_unique<HouseAdsApi>(AdvertCatalog::load(options_.advertsFolder), r->store, r->auth,
                                               r->operatorAccess.get());
    r->api->attachAdverts(*r->adverts);
  }
  r->http = std::make_unique<HttpFront>(*r->api, options_.settings);
  r->http->listen(options_.httpHost, options_.httpPort);
  r->relayServer.start();
  r->http->start(options_.httpThreads);
  Running* raw = r.get();
  // A quarter of the timeout keeps a lobby's removal within 1.25 timeouts of
  // its last heartbeat; the floor keeps the store from being polled in a loop.
  const auto period = std::chrono::milliseconds(
      std::clamp<std::int64_t>(secondsToMs(options_.settings.lobbyTimeoutSeconds) / 4, 50, 1000));
  r->sweeper = std::thread([raw, period] {
    std::unique_lock lock(raw->mutex);
    while (!raw->wake.wait_for(lock, period, [raw] { return raw->stopping; })) {
      lock.unlock();
      try {
        if (int removed = raw->lobbies.removeExpired())
          logLine("lobby: removed ", removed, " lobbies without heartbeat");
      } catch (const std::exception& e) {
        logLine("lobby: sweep failed: ", e.what());
      }
      lock.lock();
    }
  });
  running_ = std::move(r);
}

void ServicesServer::stop() {
  if (!running_) return;
  running_->http->stop();
  {
    std::lock_guard lock(running_->mutex);
    running_->stopping = true;
  }
  running_->wake.notify_all();
  if (running_->sweeper.joinable()) running_->sweeper.join();
  running_->relayServer.stop();
  running_.reset();
}

std::uint16_t ServicesServer::httpPort() const {
  return running_ ? running_->http->port() : 0;
}

std::uint16_t ServicesServer::relayPort() const {
  return running_ ? running_->relayServer.port() : 0;
}

}  // namespace openride::services

#pragma once
// The game's entry to the cloud services: sign-in, lobbies, relay and house adverts over one
// backend. The app creates it and registers it with the engine
// (engine.setService<CloudServices>(&services)); components reach it there.
#include "core/services/AdvertClient.h"
#include "core/services/LobbyClient.h"
#include "core/services/RelayClient.h"
#include "core/services/ServicesBackend.h"
#include "core/services/SignInClient.h"
#include "core/time/Task.h"

namespace openride::services {

class CloudServices {
 public:
  explicit CloudServices(ServicesBackend& backend)
      : signIn(backend), lobbies(backend, signIn), relay(backend, signIn), adverts(backend, signIn), backend_(backend) {}
  CloudServices(const CloudServices&) = delete;
  CloudServices& operator=(const CloudServices&) = delete;

  /// Completes once the services answer; fails (kind "services") when they cannot be reached.
  Task<Done> initialise();
  /// True after an initialise() that succeeded.
  bool initialised() const { return initialised_; }

  SignInClient signIn;
  LobbyClient lobbies;
  RelayClient relay;
  AdvertClient adverts;

 private:
  ServicesBackend& backend_;
  bool initialised_ = false;
};

}  // namespace openride::services

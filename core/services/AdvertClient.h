#pragma once
// House adverts through the services: ad requests, their pictures and the
// impression, click and reward reports. Completes on the main thread.
// A player who accepted personalised adverts is identified by their sign-in
// (when signed in); one who declined never is.
#include <string>

#include "core/services/AdvertRecords.h"
#include "core/services/ServicesBackend.h"
#include "core/services/SignInClient.h"
#include "core/time/Task.h"

namespace openride::services {

class AdvertClient {
 public:
  AdvertClient(ServicesBackend& backend, const SignInClient& signIn) : backend_(backend), signIn_(signIn) {}

  /// Fails (kind "adverts") when the services cannot be reached or refuse the unit.
  Task<AdvertFill> request(const AdvertRequest& request);
  Task<std::string> picture(const std::string& path);
  Task<Done> report(const std::string& unit, const std::string& creativeId, AdvertEventKind kind);

 private:
  ServicesBackend& backend_;
  const SignInClient& signIn_;
};

}  // namespace openride::services

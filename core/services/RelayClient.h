#pragma once
// The relay service for the signed-in player. Failures carry kind "relay"
// (or "auth") and the service's message.
#include <string>

#include "core/services/ServicesBackend.h"
#include "core/services/SignInClient.h"
#include "core/time/Task.h"

namespace openride::services {

class RelayClient {
 public:
  RelayClient(ServicesBackend& backend, SignInClient& signIn)
      : backend_(backend), signIn_(signIn) {}

  /// A host allocation for `maxConnections` clients.
  Task<RelayAllocation> createAllocation(int maxConnections);
  /// Fails once the allocation is gone, which makes it the host's liveness probe too.
  Task<std::string> getJoinCode(const std::string& allocationId);
  /// A client allocation under the host allocation that owns `joinCode`.
  Task<RelayAllocation> joinAllocation(const std::string& joinCode);

 private:
  ServicesBackend& backend_;
  SignInClient& signIn_;
};

}  // namespace openride::services

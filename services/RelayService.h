#pragma once
// The relay's HTTP side: allocations, join codes and joins. The datagrams
// themselves go through RelayServer.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "services/FleetState.h"
#include "services/RateLimiter.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"

namespace openride::services {

/// Where players send their datagrams.
struct RelayAddress {
  std::string host;
  std::uint16_t port = 0;
};

class RelayService {
 public:
  /// `address` is this server's own relay; allocations go there unless placed by a registry.
  RelayService(AllocationStore& store, const ServiceSettings& settings, RelayAddress address);

  /// Places every new allocation on the least loaded relay of `registry` instead.
  void placeOn(RelayRegistry& registry) { registry_ = &registry; }
  void shareRates(SharedRates& rates) { failuresByPlayer_.share(rates, "join-code"); }

  nlohmann::json createAllocation(const std::string& playerId, const nlohmann::json& body);
  nlohmann::json joinCode(const std::string& playerId, const std::string& allocationId);
  /// Failed codes are limited per player, not per address: players sharing one
  /// router must not lock each other out. Trying codes as many players is held
  /// back by the sign-in limit per address.
  nlohmann::json join(const std::string& playerId, const nlohmann::json& body);

 private:
  nlohmann::json allocationJson(const struct AllocationRecord& record) const;

  AllocationStore& store_;
  const ServiceSettings& settings_;
  RelayAddress address_;
  RelayRegistry* registry_ = nullptr;
  RateLimiter failuresByPlayer_;
};

}  // namespace openride::services

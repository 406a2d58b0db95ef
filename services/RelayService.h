#pragma once
// The relay's HTTP side: allocations, join codes and joins. The datagrams
// themselves go through RelayServer.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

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
  RelayService(AllocationStore& store, const ServiceSettings& settings, RelayAddress address);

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
  RateLimiter failuresByPlayer_;
};

}  // namespace openride::services

#pragma once
// The fleet's shared state on Redis. Each step that reads and writes is one
// server-side script, so instances racing on a key never see half of another's step.
#include <memory>
#include <string>

#include "services/FleetState.h"
#include "services/redis/RedisClient.h"

namespace openride::services::redis {

class RedisFleetState final : public FleetState {
 public:
  /// Keys are kept under `prefix`, so fleets can share one Redis.
  RedisFleetState(const RedisAddress& address, const std::string& password, int connections,
                  std::string prefix = "openride:");

  bool rate(const std::string& key, int limit, double windowSeconds, RateStep step) override;
  void announce(const RelayEntry& relay, int lifetimeMs) override;
  void withdraw(const std::string& relayId) override;
  std::optional<RelayEntry> placeAllocation() override;
  bool takeTurn(const std::string& job, const std::string& instanceId, int periodMs) override;

 private:
  RedisClient client_;
  std::string prefix_;
};

}  // namespace openride::services::redis

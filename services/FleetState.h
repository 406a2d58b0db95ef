#pragma once
// What the instances of one fleet share beside the store: the limits per
// address and per player, the relays that are up, and whose turn it is to
// sweep. A single server keeps all of this in its own memory instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace openride::services {

enum class RateStep {
  Check,   // is the key under its limit?
  Record,  // count one event, whatever the limit
  Take,    // count one event only when under the limit
};

class SharedRates {
 public:
  virtual ~SharedRates() = default;
  /// True when `key` had fewer than `limit` events in the last `windowSeconds`
  /// (before this step's own event).
  virtual bool rate(const std::string& key, int limit, double windowSeconds, RateStep step) = 0;
};

/// A relay instance as the registry knows it.
struct RelayEntry {
  std::string id;
  std::string host;
  std::uint16_t port = 0;
  /// Live allocations, plus those placed on it since it last said.
  int load = 0;
};

class RelayRegistry {
 public:
  virtual ~RelayRegistry() = default;
  /// A relay says it is up, where and how loaded; unless said again within
  /// `lifetimeMs`, it counts as gone.
  virtual void announce(const RelayEntry& relay, int lifetimeMs) = 0;
  virtual void withdraw(const std::string& relayId) = 0;
  /// The least loaded relay that is up, with this placement counted on it;
  /// empty when none is.
  virtual std::optional<RelayEntry> placeAllocation() = 0;
};

class SweepTurns {
 public:
  virtual ~SweepTurns() = default;
  /// True for one caller among all instances per `periodMs` for `job`.
  virtual bool takeTurn(const std::string& job, const std::string& instanceId, int periodMs) = 0;
};

class FleetState : public SharedRates, public RelayRegistry, public SweepTurns {};

}  // namespace openride::services

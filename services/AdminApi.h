#pragma once
// The JSON behind each panel of the operator's console, the same an operator
// can script: rooms, sign-ins, relay traffic and advert counts. Callers have
// been let in already (ConsoleFront); each call throws ApiError on bad input.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"

namespace openride::services {

class RelayMeter;

class AdminApi {
 public:
  /// Rooms per page when the caller does not say, and at most.
  static constexpr int kDefaultPage = 20;
  static constexpr int kLargestPage = 100;
  /// Hours of sign-ins per minute when the caller does not say, and at most.
  static constexpr int kDefaultHours = 6;
  static constexpr int kMostHours = 48;

  AdminApi(OperatorStore& operatorStore, LobbyStore& lobbies, const RelayMeter& relayMeter,
           std::string relayAddress, const ServiceSettings& settings)
      : operatorStore_(operatorStore),
        lobbies_(lobbies),
        relayMeter_(relayMeter),
        relayAddress_(std::move(relayAddress)),
        settings_(settings) {}

  using Query = std::map<std::string, std::string>;

  /// ?name=&offset=&count=: live lobbies newest first, members with their join times.
  nlohmann::json lobbies(const Query& query);
  /// A 404 when no live lobby has `id`.
  void deleteLobby(const std::string& id);
  /// ?hours=: sign-ins in the last hour and day, and per minute over the last hours.
  nlohmann::json players(const Query& query);
  /// Per relay instance: live allocations, bound peers and traffic per second.
  nlohmann::json relays();
  /// Per advert unit: requests, fills, impressions, clicks and rewards.
  nlohmann::json adverts();

 private:
  OperatorStore& operatorStore_;
  LobbyStore& lobbies_;
  const RelayMeter& relayMeter_;
  std::string relayAddress_;
  const ServiceSettings& settings_;
};

}  // namespace openride::services

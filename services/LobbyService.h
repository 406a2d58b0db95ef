#pragma once
// The lobby rules on top of the store: who may read, change or end a lobby.
#include <string>

#include <nlohmann/json.hpp>

#include "services/RateLimiter.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"

namespace openride::services {

class LobbyService {
 public:
  LobbyService(LobbyStore& store, const ServiceSettings& settings)
      : store_(store),
        settings_(settings),
        createsByPlayer_(settings.lobbyCreatesPerPlayer, settings.rateWindowSeconds),
        createsByAddress_(settings.lobbyCreatesPerAddress, settings.rateWindowSeconds) {}

  /// A 429 past the lobbies allowed to the player or to `remoteAddress` per window.
  nlohmann::json create(const std::string& playerId, const std::string& remoteAddress,
                        const nlohmann::json& body);
  nlohmann::json join(const std::string& playerId, const std::string& lobbyId);
  nlohmann::json get(const std::string& playerId, const std::string& lobbyId);
  nlohmann::json joined(const std::string& playerId);
  /// The player themself, or the host, removes `targetId`. The lobby ends when its host leaves.
  void removePlayer(const std::string& playerId, const std::string& lobbyId,
                    const std::string& targetId);
  void remove(const std::string& playerId, const std::string& lobbyId);
  void heartbeat(const std::string& playerId, const std::string& lobbyId);
  nlohmann::json query(const std::string& playerId, const nlohmann::json& body);
  /// Removes lobbies past their heartbeat time; returns how many.
  int removeExpired();
  /// Counts lobby creations with the rest of the fleet.
  void shareRates(SharedRates& rates) {
    createsByPlayer_.share(rates, "lobby-player");
    createsByAddress_.share(rates, "lobby-address");
  }

 private:
  std::int64_t aliveSince() const;
  Lobby existing(const std::string& lobbyId);
  Lobby hostedBy(const std::string& playerId, const std::string& lobbyId);

  LobbyStore& store_;
  const ServiceSettings& settings_;
  RateLimiter createsByPlayer_;
  RateLimiter createsByAddress_;
};

}  // namespace openride::services

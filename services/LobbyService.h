#pragma once
// The lobby rules on top of the store: who may read, change or end a lobby.
#include <string>

#include <nlohmann/json.hpp>

#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"

namespace openride::services {

class LobbyService {
 public:
  LobbyService(LobbyStore& store, const ServiceSettings& settings)
      : store_(store), settings_(settings) {}

  nlohmann::json create(const std::string& playerId, const nlohmann::json& body);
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

 private:
  std::int64_t aliveSince() const;
  Lobby existing(const std::string& lobbyId);
  Lobby hostedBy(const std::string& playerId, const std::string& lobbyId);

  LobbyStore& store_;
  const ServiceSettings& settings_;
};

}  // namespace openride::services

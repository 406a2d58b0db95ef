#pragma once
// The lobby service for the signed-in player. Every call completes on the main
// thread; a failure carries kind "lobby" (or "auth") and the service's message.
#include <string>
#include <vector>

#include "core/services/ServicesBackend.h"
#include "core/services/SignInClient.h"
#include "core/time/Task.h"

namespace openride::services {

class LobbyClient {
 public:
  LobbyClient(ServicesBackend& backend, SignInClient& signIn)
      : backend_(backend), signIn_(signIn) {}

  Task<Lobby> createLobby(const std::string& name, int maxPlayers, const LobbyCreateOptions& options);
  Task<Lobby> joinLobbyById(const std::string& lobbyId);
  Task<Lobby> getLobby(const std::string& lobbyId);
  /// Identifiers of every lobby the player is in.
  Task<std::vector<std::string>> getJoinedLobbies();
  Task<Done> removePlayer(const std::string& lobbyId, const std::string& playerId);
  Task<Done> deleteLobby(const std::string& lobbyId);
  /// Keeps a hosted lobby from expiring; the host sends one well inside the service's timeout.
  Task<Done> sendHeartbeatPing(const std::string& lobbyId);
  Task<LobbyQueryPage> queryLobbies(const LobbyQueryOptions& options);

 private:
  ServicesBackend& backend_;
  SignInClient& signIn_;
};

}  // namespace openride::services

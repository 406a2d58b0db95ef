/*
 * Sends lobby requests to the backend on behalf of the signed-in player. Each method wraps one
 * backend call in a lambda for signedInCall, which supplies the token and the reply that carries
 * the result back to the returned task. No lobby state is kept here, so callers hold on to the
 * records and ids they receive.
 */
#include "core/services/LobbyClient.h"

#include "core/services/SignedInCall.h"

namespace openride::services {

Task<Lobby> LobbyClient::createLobby(const std::string& name, int maxPlayers,
                                     const LobbyCreateOptions& options) {
  // `=` copies the arguments, so the lambda does not depend on the caller's references. `this` is
  // only a pointer, so the client must still exist when the lambda runs.
  return signedInCall<Lobby>(signIn_, [=, this](const std::string& token, BackendReply<Lobby> reply) {
    backend_.createLobby(token, name, maxPlayers, options, std::move(reply));
  });
}

Task<Lobby> LobbyClient::joinLobbyById(const std::string& lobbyId) {
  return signedInCall<Lobby>(signIn_, [=, this](const std::string& token, BackendReply<Lobby> reply) {
    backend_.joinLobby(token, lobbyId, std::move(reply));
  });
}

Task<Lobby> LobbyClient::getLobby(const std::string& lobbyId) {
  return signedInCall<Lobby>(signIn_, [=, this](const std::string& token, BackendReply<Lobby> reply) {
    backend_.getLobby(token, lobbyId, std::move(reply));
  });
}

Task<std::vector<std::string>> LobbyClient::getJoinedLobbies() {
  return signedInCall<std::vector<std::string>>(
      signIn_, [=, this](const std::string& token, BackendReply<std::vector<std::string>> reply) {
        backend_.joinedLobbies(token, std::move(reply));
      });
}

Task<Done> LobbyClient::removePlayer(const std::string& lobbyId, const std::string& playerId) {
  return signedInCall<Done>(signIn_, [=, this](const std::string& token, BackendReply<Done> reply) {
    backend_.removePlayer(token, lobbyId, playerId, std::move(reply));
  });
}

Task<Done> LobbyClient::deleteLobby(const std::string& lobbyId) {
  return signedInCall<Done>(signIn_, [=, this](const std::string& token, BackendReply<Done> reply) {
    backend_.deleteLobby(token, lobbyId, std::move(reply));
  });
}

// One call sends one ping; repeating it is up to the caller.
Task<Done> LobbyClient::sendHeartbeatPing(const std::string& lobbyId) {
  return signedInCall<Done>(signIn_, [=, this](const std::string& token, BackendReply<Done> reply) {
    backend_.heartbeat(token, lobbyId, std::move(reply));
  });
}

// Fetches a single page. To continue, put the page's continuationToken into the options, but stop
// when it is empty, since an empty token asks for the first page again.
Task<LobbyQueryPage> LobbyClient::queryLobbies(const LobbyQueryOptions& options) {
  return signedInCall<LobbyQueryPage>(
      signIn_, [=, this](const std::string& token, BackendReply<LobbyQueryPage> reply) {
        backend_.queryLobbies(token, options, std::move(reply));
      });
}

}  // namespace openride::services

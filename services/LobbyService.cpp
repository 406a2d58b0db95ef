/*
 * Applies the lobby rules between a request and the store: parse the body, check limits or the
 * caller's role, change the store, then render the lobby for that caller. Lookups, joins,
 * heartbeats and listings pass the store a cutoff from aliveSince, so expiry is judged at the time
 * of the call and doesn't wait for removeExpired. Failures leave as ApiError with the status to
 * send.
 */
#include "services/LobbyService.h"

#include "services/ApiError.h"
#include "services/LobbyJson.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"

namespace openride::services {

// With a 30 second timeout and a clock at 100000 ms the cutoff is 70000; the listing keeps a lobby
// whose last heartbeat is at or after it.
std::int64_t LobbyService::aliveSince() const {
  return nowMs() - secondsToMs(settings_.lobbyTimeoutSeconds);
}

Lobby LobbyService::existing(const std::string& lobbyId) {
  auto lobby = store_.findLobby(lobbyId, aliveSince());
  // The id comes from the request, so the message quotes at most 64 characters of it.
  if (!lobby) throw ApiError(404, ErrorKind::Lobby, "lobby not found: " + lobbyId.substr(0, 64));
  return *lobby;
}

// An unknown lobby gives 404 before the host check can give 403.
Lobby LobbyService::hostedBy(const std::string& playerId, const std::string& lobbyId) {
  Lobby lobby = existing(lobbyId);
  if (lobby.hostId != playerId)
    throw ApiError(403, ErrorKind::Lobby, "only the lobby's host may do this");
  return lobby;
}

nlohmann::json LobbyService::create(const std::string& playerId, const std::string& remoteAddress,
                                    const nlohmann::json& body) {
  Lobby lobby = parseCreateLobby(body, settings_);
  // The body is parsed first, so a malformed request uses up no allowance. A player over their
  // limit never reaches the address limiter, and the player's creation is recorded only after both
  // agree.
  if (!createsByPlayer_.allows(playerId) || !createsByAddress_.take(remoteAddress))
    throw ApiError(429, ErrorKind::Lobby, "too many new lobbies: wait a minute and retry");
  createsByPlayer_.record(playerId);
  lobby.id = randomHexId(12);
  lobby.hostId = playerId;
  lobby.createdMs = lobby.lastUpdatedMs = nowMs();
  // The host takes a slot: a lobby for 4 starts with 3 available.
  lobby.players = {playerId};
  store_.insertLobby(lobby);
  return lobbyToJson(lobby, playerId);
}

nlohmann::json LobbyService::join(const std::string& playerId, const std::string& lobbyId) {
  switch (store_.addMember(lobbyId, playerId, aliveSince())) {
    case JoinOutcome::NotFound:
      throw ApiError(404, ErrorKind::Lobby, "lobby not found: " + lobbyId.substr(0, 64));
    case JoinOutcome::Full: throw ApiError(409, ErrorKind::Lobby, "lobby is full");
    case JoinOutcome::Joined:
    // Joining twice counts as success, so a client can repeat a join whose answer it lost.
    case JoinOutcome::AlreadyMember: break;
  }
  // Read again so the reply includes the new member; if the lobby ended in between, this throws a
  // 404.
  return lobbyToJson(existing(lobbyId), playerId);
}

nlohmann::json LobbyService::get(const std::string& playerId, const std::string& lobbyId) {
  return lobbyToJson(existing(lobbyId), playerId);
}

nlohmann::json LobbyService::joined(const std::string& playerId) {
  return {{"ids", store_.lobbiesOf(playerId, aliveSince())}};
}

void LobbyService::removePlayer(const std::string& playerId, const std::string& lobbyId,
                                const std::string& targetId) {
  Lobby lobby = existing(lobbyId);
  if (targetId != playerId && lobby.hostId != playerId)
    throw ApiError(403, ErrorKind::Lobby, "only the host may remove another player");
  // Only the host gets here with this target, as anyone else was refused above.
  if (targetId == lobby.hostId) {
    // A room cannot run without its host: the host leaving ends it.
    store_.deleteLobby(lobbyId);
    return;
  }
  if (!store_.removeMember(lobbyId, targetId))
    throw ApiError(404, ErrorKind::Lobby, "player is not in this lobby");
}

void LobbyService::remove(const std::string& playerId, const std::string& lobbyId) {
  // Called for its exceptions; the returned lobby is not needed.
  hostedBy(playerId, lobbyId);
  store_.deleteLobby(lobbyId);
}

void LobbyService::heartbeat(const std::string& playerId, const std::string& lobbyId) {
  hostedBy(playerId, lobbyId);
  // The lobby can end between the host check and this write, hence a second 404.
  if (!store_.touchLobby(lobbyId, nowMs(), aliveSince()))
    throw ApiError(404, ErrorKind::Lobby, "lobby not found: " + lobbyId.substr(0, 64));
}

nlohmann::json LobbyService::query(const std::string& playerId, const nlohmann::json& body) {
  LobbyQuery query = parseLobbyQuery(body, settings_);
  std::vector<Lobby> found = store_.queryLobbies(query, aliveSince());
  // The listing asks for one row beyond the page: with count 10, an 11th row proves there is more
  // and is then dropped, so the token is built from the 10th.
  const bool more = static_cast<int>(found.size()) > query.count;
  if (more) found.resize(static_cast<std::size_t>(query.count));
  nlohmann::json results = nlohmann::json::array();
  for (const Lobby& lobby : found) results.push_back(lobbyToJson(lobby, playerId));
  // Stays null on the last page and for sampled results, whose random order has no position to
  // resume from.
  nlohmann::json token = nullptr;
  if (more && !query.sampleResults) token = continuationAfter(found.back(), query);
  return {{"results", results}, {"continuationToken", token}};
}

int LobbyService::removeExpired() { return store_.deleteLobbiesSilentSince(aliveSince()); }

}  // namespace openride::services

#pragma once
// The cloud services as the platform reaches them (HTTP in platform/httplib).
// Every call answers exactly once through its callback, from any thread; the
// clients in this folder turn that into a Task completed on the main thread.
// A failure's Error carries the kind ("lobby", "relay", "auth"), the
// service's own message and the HTTP status (0 when the service was not reached).
#include <functional>
#include <string>
#include <vector>

#include "core/services/AdvertRecords.h"
#include "core/services/LobbyQueryOptions.h"
#include "core/services/LobbyRecords.h"
#include "core/services/RelayAllocation.h"
#include "core/time/Result.h"

namespace openride::services {

struct SignInGrant {
  std::string playerId;
  std::string token;  // bearer token: kept in memory only, never logged
};

template <class T>
using BackendReply = std::function<void(Result<T>)>;

class ServicesBackend {
 public:
  virtual ~ServicesBackend() = default;

  /// Answers once the services respond at all.
  virtual void checkReachable(BackendReply<Done> reply) = 0;
  virtual void signInAnonymously(BackendReply<SignInGrant> reply) = 0;

  virtual void createLobby(const std::string& token, const std::string& name, int maxPlayers,
                           const LobbyCreateOptions& options, BackendReply<Lobby> reply) = 0;
  virtual void joinLobby(const std::string& token, const std::string& lobbyId,
                         BackendReply<Lobby> reply) = 0;
  virtual void getLobby(const std::string& token, const std::string& lobbyId,
                        BackendReply<Lobby> reply) = 0;
  virtual void joinedLobbies(const std::string& token,
                             BackendReply<std::vector<std::string>> reply) = 0;
  virtual void removePlayer(const std::string& token, const std::string& lobbyId,
                            const std::string& playerId, BackendReply<Done> reply) = 0;
  virtual void deleteLobby(const std::string& token, const std::string& lobbyId,
                           BackendReply<Done> reply) = 0;
  virtual void heartbeat(const std::string& token, const std::string& lobbyId,
                         BackendReply<Done> reply) = 0;
  virtual void queryLobbies(const std::string& token, const LobbyQueryOptions& options,
                            BackendReply<LobbyQueryPage> reply) = 0;

  virtual void createAllocation(const std::string& token, int maxConnections,
                                BackendReply<RelayAllocation> reply) = 0;
  virtual void joinCode(const std::string& token, const std::string& allocationId,
                        BackendReply<std::string> reply) = 0;
  virtual void joinAllocation(const std::string& token, const std::string& joinCode,
                              BackendReply<RelayAllocation> reply) = 0;

  /// House adverts. `token` is empty for a player who declined personalised adverts.
  virtual void requestAdvert(const std::string& token, const AdvertRequest& request,
                             BackendReply<AdvertFill> reply) = 0;
  virtual void reportAdvert(const std::string& unit, const std::string& creativeId, AdvertEventKind kind,
                            BackendReply<Done> reply) = 0;
  /// The bytes of an advert's picture at `path` (as a creative names it).
  virtual void advertPicture(const std::string& path, BackendReply<std::string> reply) = 0;
};

}  // namespace openride::services

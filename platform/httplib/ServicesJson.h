#pragma once
// The JSON forms of the services' records, as the server speaks them.
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/LobbyQueryOptions.h"
#include "core/services/LobbyRecords.h"
#include "core/services/RelayAllocation.h"

namespace openride::services {

nlohmann::json createLobbyJson(const std::string& name, int maxPlayers,
                               const LobbyCreateOptions& options);
nlohmann::json queryJson(const LobbyQueryOptions& options);
/// These throw nlohmann::json exceptions on a reply of the wrong shape.
Lobby lobbyFromJson(const nlohmann::json& json);
LobbyQueryPage pageFromJson(const nlohmann::json& json);
RelayAllocation allocationFromJson(const nlohmann::json& json);

}  // namespace openride::services

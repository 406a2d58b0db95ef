#pragma once
// The lobby service's JSON: what a create or query request may say, and what
// a lobby looks like to a given player (data entries filtered by visibility).
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/LobbyRecords.h"
#include "services/LobbyQuery.h"
#include "core/services/LobbyRecords.h"
#include "services/ServiceSettings.h"

namespace openride::services {

/// Name, limit, privacy and data of a create request; ids and times are the caller's.
Lobby parseCreateLobby(const nlohmann::json& body, const ServiceSettings& settings);

/// One data entry as the wire and the store write it.
nlohmann::json dataEntryJson(const LobbyDataEntry& entry);

/// The lobby as `viewerId` may see it: member entries for members, private ones for the host.
nlohmann::json lobbyToJson(const Lobby& lobby, const std::string& viewerId);

LobbyQuery parseLobbyQuery(const nlohmann::json& body, const ServiceSettings& settings);

/// The continuation token of a page that ended with `last`, for the same order.
std::string continuationAfter(const Lobby& last, const LobbyQuery& query);

}  // namespace openride::services

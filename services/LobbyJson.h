#pragma once
// The lobby service's JSON: what a create or query request may say, and what
// a lobby looks like to a given player (data entries filtered by visibility).
#include <string>

#include <nlohmann/json.hpp>

#include "services/LobbyQuery.h"
#include "services/LobbyRecord.h"
#include "services/ServiceSettings.h"

namespace openride::services {

/// Name, limit, privacy and data of a create request; ids and times are the caller's.
LobbyRecord parseCreateLobby(const nlohmann::json& body, const ServiceSettings& settings);

/// The lobby as `viewerId` may see it: member entries for members, private ones for the host.
nlohmann::json lobbyToJson(const LobbyRecord& lobby, const std::string& viewerId);

LobbyQuery parseLobbyQuery(const nlohmann::json& body, const ServiceSettings& settings);

/// The continuation token of a page that ended with `last`, for the same order.
std::string continuationAfter(const LobbyRecord& last, const LobbyQuery& query);

}  // namespace openride::services

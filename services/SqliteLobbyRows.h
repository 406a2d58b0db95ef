#pragma once
// The lobby row as SqliteStore reads it, shared by its files.
#include <string>

#include "core/services/LobbyRecords.h"
#include "services/SqliteDatabase.h"

namespace openride::services {

/// "SELECT <the columns readLobbyRow reads> FROM lobbies "; a WHERE clause follows.
const std::string& sqliteLobbyColumns();
Lobby readLobbyRow(SqliteStatement& row);

}  // namespace openride::services

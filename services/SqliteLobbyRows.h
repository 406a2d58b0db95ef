#pragma once
// The lobby row as SqliteStore reads it, shared by its files.
#include "core/services/LobbyRecords.h"
#include "services/SqliteDatabase.h"

namespace openride::services {

/// "SELECT <the columns readLobbyRow reads> FROM lobbies "; a WHERE clause follows.
extern const char* const kLobbyColumns;
Lobby readLobbyRow(SqliteStatement& row);

}  // namespace openride::services

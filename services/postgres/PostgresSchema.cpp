// The schema, one migration per version. A migration is never edited once it
// has shipped: a database is moved forward by the ones it has not seen.
#include <array>

#include "services/postgres/PostgresStore.h"

namespace openride::services::postgres {
namespace {

// Names sort by their bytes ("C"), as SQLite does, so a listing's order does
// not depend on which store serves it.
constexpr std::array<const char*, 2> kMigrations = {
    "CREATE TABLE players ("
    "  id TEXT PRIMARY KEY, token_hash BYTEA NOT NULL UNIQUE, created BIGINT NOT NULL);"
    "CREATE INDEX players_created ON players (created);"
    "CREATE TABLE lobbies ("
    "  seq BIGSERIAL NOT NULL UNIQUE, id TEXT PRIMARY KEY, name TEXT COLLATE \"C\" NOT NULL,"
    "  max_players INTEGER NOT NULL, player_count INTEGER NOT NULL, is_private INTEGER NOT NULL,"
    "  host_id TEXT NOT NULL, created BIGINT NOT NULL, last_heartbeat BIGINT NOT NULL,"
    "  data TEXT NOT NULL);"
    "CREATE INDEX lobbies_heartbeat ON lobbies (last_heartbeat);"
    "CREATE INDEX lobbies_listed_created ON lobbies (is_private, created);"
    "CREATE INDEX lobbies_listed_name ON lobbies (is_private, name);"
    "CREATE TABLE lobby_members ("
    "  lobby_id TEXT NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,"
    "  player_id TEXT NOT NULL, seq BIGINT NOT NULL, joined BIGINT NOT NULL DEFAULT 0,"
    "  PRIMARY KEY (lobby_id, player_id));"
    "CREATE INDEX lobby_members_player ON lobby_members (player_id);"
    "CREATE TABLE allocations ("
    "  id TEXT PRIMARY KEY,"
    "  host_allocation TEXT REFERENCES allocations(id) ON DELETE CASCADE,"
    "  owner_id TEXT NOT NULL, key BYTEA NOT NULL, join_code TEXT UNIQUE,"
    "  max_connections INTEGER NOT NULL, created BIGINT NOT NULL, active_until BIGINT NOT NULL,"
    "  relay_host TEXT NOT NULL DEFAULT '', relay_port INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX allocations_host ON allocations (host_allocation);"
    "CREATE TABLE advert_counters ("
    "  unit TEXT PRIMARY KEY, requests BIGINT NOT NULL DEFAULT 0,"
    "  fills BIGINT NOT NULL DEFAULT 0, impressions BIGINT NOT NULL DEFAULT 0,"
    "  clicks BIGINT NOT NULL DEFAULT 0, rewards BIGINT NOT NULL DEFAULT 0);",
    // The house adverts: which creative a consenting player saw last per unit.
    "CREATE TABLE advert_views ("
    "  player_id TEXT NOT NULL, unit TEXT NOT NULL, creative TEXT NOT NULL, served BIGINT NOT NULL,"
    "  PRIMARY KEY (player_id, unit));",
};

// Any number fixed for this program: instances starting together take turns
// on it, so one migrates and the rest find the schema done.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(735001)";

}  // namespace

int knownSchemaVersion() { return static_cast<int>(kMigrations.size()); }

void migrateSchema(Connection& connection) {
  Transaction transaction(connection);
  connection.execute(kMigrationLock);
  connection.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  Rows current = connection.run("SELECT version FROM schema_version");
  int version = 0;
  if (current.count() > 0) {
    version = static_cast<int>(current.integer(0, 0));
  } else {
    connection.run("INSERT INTO schema_version (version) VALUES (0)");
  }
  if (version > knownSchemaVersion())
    throw PostgresError("the database's schema is version " + std::to_string(version) +
                        ", newer than this openride-services knows (" +
                        std::to_string(knownSchemaVersion()) +
                        "): run a newer openride-services, or restore a backup made for this one");
  for (int next = version; next < knownSchemaVersion(); ++next) connection.execute(kMigrations[next]);
  connection.run("UPDATE schema_version SET version = $1", {number(knownSchemaVersion())});
  transaction.commit();
}

}  // namespace openride::services::postgres

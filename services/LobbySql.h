#pragma once
// The lobby rows as both SQL stores keep them: the data column's text, the
// member list read in the same query as its lobby, and the listing query
// assembled from fixed fragments with every value a bound parameter.
#include <map>
#include <string>
#include <vector>

#include "core/services/LobbyRecords.h"
#include "services/LobbyQuery.h"

namespace openride::services {

/// What differs between the two engines' SQL for the same lobby rows.
struct LobbySqlDialect {
  /// "$1, $2, ..." when true, "?" when false.
  bool numberedParameters = false;
  /// A column that grows with every insert: the creation order of lobbies that tie.
  const char* sequence = "rowid";
  /// The members of lobby `lobbies.id` in join order, joined by kMemberSeparator.
  const char* members = "";
  /// The heartbeat as the listing filters on it (SQLite is kept off its index).
  const char* heartbeat = "last_heartbeat";
};

extern const LobbySqlDialect kSqliteLobbySql;
extern const LobbySqlDialect kPostgresLobbySql;

/// Player ids are hex, so a comma never occurs inside one.
inline constexpr char kMemberSeparator = ',';

/// "SELECT id, name, max_players, is_private, host_id, created, last_heartbeat, data, <members>
/// FROM lobbies ": the columns in the order the stores read them; a WHERE clause follows.
std::string lobbyColumns(const LobbySqlDialect& dialect);

std::string encodeLobbyData(const std::map<std::string, LobbyDataEntry>& data);
std::map<std::string, LobbyDataEntry> decodeLobbyData(const std::string& text);
std::vector<std::string> splitMembers(const std::string& joined);

struct LobbyListingSql {
  std::string sql;
  /// In placeholder order.
  std::vector<FieldValue> values;
};

/// The public lobbies alive since `aliveSinceMs` that `query` asks for, at most
/// query.count + 1 of them.
LobbyListingSql lobbyListingSql(const LobbyQuery& query, std::int64_t aliveSinceMs,
                                const LobbySqlDialect& dialect);

}  // namespace openride::services

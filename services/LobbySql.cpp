#include "services/LobbySql.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "services/LobbyJson.h"

namespace openride::services {
namespace {

namespace wire = lobbywire;

// Column expressions come from this fixed table only; a query names a field
// by enum, never by text.
const char* columnOf(wire::Field field) {
  switch (field) {
    case wire::Field::AvailableSlots: return "(max_players - player_count)";
    case wire::Field::MaxPlayers: return "max_players";
    case wire::Field::Name: return "name";
    case wire::Field::Created: return "created";
    case wire::Field::LastUpdated: return "last_heartbeat";
  }
  return "id";
}

const char* sqlOperator(wire::Compare op) {
  switch (op) {
    case wire::Compare::Eq: return " = ";
    case wire::Compare::Ne: return " <> ";
    case wire::Compare::Lt: return " < ";
    case wire::Compare::Le: return " <= ";
    case wire::Compare::Gt: return " > ";
    case wire::Compare::Ge: return " >= ";
  }
  return " = ";
}

/// Appends `value` and returns its placeholder.
struct Parameters {
  const LobbySqlDialect& dialect;
  std::vector<FieldValue>& values;
  std::string operator()(FieldValue value) {
    values.push_back(std::move(value));
    return dialect.numberedParameters ? std::to_string(values.size()).insert(0, 1, '$') : "?";
  }
};

}  // namespace

const LobbySqlDialect kSqliteLobbySql{
    false, "rowid",
    "(SELECT group_concat(player_id, ',') FROM (SELECT player_id FROM lobby_members"
    " WHERE lobby_id = lobbies.id ORDER BY seq))",
    // "+last_heartbeat" keeps SQLite off the heartbeat index: nearly every
    // lobby is alive, so walking the listing index in the asked order and
    // stopping at the page's end is far cheaper than sorting every live lobby.
    "+last_heartbeat"};

const LobbySqlDialect kPostgresLobbySql{
    true, "seq",
    "(SELECT string_agg(player_id, ',' ORDER BY seq) FROM lobby_members"
    " WHERE lobby_id = lobbies.id)",
    "last_heartbeat"};

std::string lobbyColumns(const LobbySqlDialect& dialect) {
  return std::string("SELECT id, name, max_players, is_private, host_id, created, last_heartbeat, data, ") +
         dialect.members + " FROM lobbies ";
}

std::string encodeLobbyData(const std::map<std::string, LobbyDataEntry>& data) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, entry] : data) out[key] = dataEntryJson(entry);
  return out.dump();
}

std::map<std::string, LobbyDataEntry> decodeLobbyData(const std::string& text) {
  std::map<std::string, LobbyDataEntry> out;
  const nlohmann::json parsed = nlohmann::json::parse(text);
  for (const auto& [key, entry] : parsed.items()) {
    auto visibility = wire::parseVisibility(entry.at(wire::kVisibility).get<std::string>());
    if (!visibility)
      throw std::runtime_error("stored lobby entry " + key + ": " + visibility.error().message);
    out[key] = LobbyDataEntry{entry.at(wire::kValue).get<std::string>(), visibility.value(),
                              entry.at(wire::kIndex).get<std::string>()};
  }
  return out;
}

std::vector<std::string> splitMembers(const std::string& joined) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t end = joined.find(kMemberSeparator, start);
    if (end == std::string::npos) end = joined.size();
    out.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

LobbyListingSql lobbyListingSql(const LobbyQuery& query, std::int64_t aliveSinceMs,
                                const LobbySqlDialect& dialect) {
  LobbyListingSql out;
  Parameters param{dialect, out.values};
  std::string sql = lobbyColumns(dialect) + "WHERE is_private = 0 AND " + dialect.heartbeat +
                    " >= " + param(aliveSinceMs);
  for (const LobbyFilter& filter : query.filters)
    sql += std::string(" AND ") + columnOf(filter.field) + sqlOperator(filter.op) + param(filter.value);
  // Lobbies that tie on every asked key come in creation order: the sequence
  // grows with every insert and is never below a live row's. It runs the way
  // the creation time is asked to ("newest first" puts the later of one
  // millisecond first).
  bool sequenceAscending = true;
  for (const LobbyOrder& order : query.order)
    if (order.field == wire::Field::Created) sequenceAscending = order.ascending;
  const std::string sequence = dialect.sequence;
  if (query.after && !query.sampleResults) {
    // Rows strictly after the cursor in the (order..., sequence) sort: for
    // each key, the earlier keys equal and this one past the cursor.
    std::string any;
    const std::size_t keys = query.order.size();
    for (std::size_t i = 0; i <= keys; ++i) {
      std::string term;
      for (std::size_t j = 0; j < i; ++j)
        term += std::string(columnOf(query.order[j].field)) + " = " + param(query.after->values[j]) +
                " AND ";
      if (i < keys) {
        term += std::string(columnOf(query.order[i].field)) +
                (query.order[i].ascending ? " > " : " < ") + param(query.after->values[i]);
      } else {
        term += sequence + (sequenceAscending ? " > " : " < ") + "(SELECT " + sequence +
                " FROM lobbies WHERE id = " + param(query.after->lastId) + ")";
      }
      any += (any.empty() ? "(" : " OR (") + term + ")";
    }
    sql += " AND (" + any + ")";
  }
  if (query.sampleResults) {
    sql += " ORDER BY random()";
  } else {
    sql += " ORDER BY ";
    for (const LobbyOrder& order : query.order)
      sql += std::string(columnOf(order.field)) + (order.ascending ? " ASC, " : " DESC, ");
    sql += sequence + (sequenceAscending ? " ASC" : " DESC");
  }
  sql += " LIMIT " + param(std::int64_t{query.count + 1});
  sql += " OFFSET " + param(std::int64_t{query.skip});
  out.sql = std::move(sql);
  return out;
}

}  // namespace openride::services

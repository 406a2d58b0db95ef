#include "services/SqliteStore.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "services/LobbyJson.h"
#include "services/ServiceClock.h"
#include "services/SqliteLobbyRows.h"

namespace openride::services {
namespace {

namespace wire = lobbywire;

// The data column holds the lobby's entries in their wire form.
std::string encodeData(const std::map<std::string, LobbyDataEntry>& data) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, entry] : data) out[key] = dataEntryJson(entry);
  return out.dump();
}

std::map<std::string, LobbyDataEntry> decodeData(const std::string& text) {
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

// Column expressions come from this fixed table only; a query names a field
// by enum, never by text.
const char* columnOf(lobbywire::Field field) {
  switch (field) {
    case lobbywire::Field::AvailableSlots: return "(max_players - player_count)";
    case lobbywire::Field::MaxPlayers: return "max_players";
    case lobbywire::Field::Name: return "name";
    case lobbywire::Field::Created: return "created";
    case lobbywire::Field::LastUpdated: return "last_heartbeat";
  }
  return "id";
}

const char* sqlOperator(lobbywire::Compare op) {
  switch (op) {
    case lobbywire::Compare::Eq: return " = ";
    case lobbywire::Compare::Ne: return " <> ";
    case lobbywire::Compare::Lt: return " < ";
    case lobbywire::Compare::Le: return " <= ";
    case lobbywire::Compare::Gt: return " > ";
    case lobbywire::Compare::Ge: return " >= ";
  }
  return " = ";
}

}  // namespace

const char* const kLobbyColumns =
    "SELECT id, name, max_players, is_private, host_id, created, last_heartbeat, data FROM lobbies ";

Lobby readLobbyRow(SqliteStatement& row) {
  Lobby lobby;
  lobby.id = row.text(0);
  lobby.name = row.text(1);
  lobby.maxPlayers = static_cast<int>(row.integer(2));
  lobby.isPrivate = row.integer(3) != 0;
  lobby.hostId = row.text(4);
  lobby.createdMs = row.integer(5);
  lobby.lastUpdatedMs = row.integer(6);
  lobby.data = decodeData(row.text(7));
  return lobby;
}

SqliteStore::SqliteStore(const std::string& path) : db_(path) { createSchema(); }

void SqliteStore::createSchema() {
  db_.execute("PRAGMA foreign_keys = ON");
  db_.execute("PRAGMA journal_mode = WAL");
  db_.execute(
      "CREATE TABLE IF NOT EXISTS players ("
      "  id TEXT PRIMARY KEY, token_hash BLOB NOT NULL UNIQUE, created INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS lobbies ("
      "  id TEXT PRIMARY KEY, name TEXT NOT NULL, max_players INTEGER NOT NULL,"
      "  player_count INTEGER NOT NULL, is_private INTEGER NOT NULL, host_id TEXT NOT NULL,"
      "  created INTEGER NOT NULL, last_heartbeat INTEGER NOT NULL, data TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS lobbies_heartbeat ON lobbies (last_heartbeat);"
      "CREATE INDEX IF NOT EXISTS lobbies_listed_created ON lobbies (is_private, created);"
      "CREATE INDEX IF NOT EXISTS lobbies_listed_name ON lobbies (is_private, name);"
      "CREATE TABLE IF NOT EXISTS lobby_members ("
      "  lobby_id TEXT NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,"
      "  player_id TEXT NOT NULL, seq INTEGER NOT NULL, joined INTEGER NOT NULL DEFAULT 0,"
      "  PRIMARY KEY (lobby_id, player_id));"
      "CREATE INDEX IF NOT EXISTS lobby_members_player ON lobby_members (player_id);"
      "CREATE TABLE IF NOT EXISTS allocations ("
      "  id TEXT PRIMARY KEY,"
      "  host_allocation TEXT REFERENCES allocations(id) ON DELETE CASCADE,"
      "  owner_id TEXT NOT NULL, key BLOB NOT NULL, join_code TEXT UNIQUE,"
      "  max_connections INTEGER NOT NULL, created INTEGER NOT NULL,"
      "  active_until INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS allocations_host ON allocations (host_allocation);"
      "CREATE INDEX IF NOT EXISTS players_created ON players (created);"
      "CREATE TABLE IF NOT EXISTS advert_counters ("
      "  unit TEXT PRIMARY KEY, requests INTEGER NOT NULL DEFAULT 0,"
      "  fills INTEGER NOT NULL DEFAULT 0, impressions INTEGER NOT NULL DEFAULT 0,"
      "  clicks INTEGER NOT NULL DEFAULT 0, rewards INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS advert_views ("
      "  player_id TEXT NOT NULL, unit TEXT NOT NULL, creative TEXT NOT NULL, served INTEGER NOT NULL,"
      "  PRIMARY KEY (player_id, unit));");
  addMemberJoinTimes();
}

// Database files from before join times were kept gain the column; their
// members show as joined at an unknown time (0).
void SqliteStore::addMemberJoinTimes() {
  auto columns = db_.prepare("SELECT 1 FROM pragma_table_info('lobby_members') WHERE name = 'joined'");
  if (!columns.step()) db_.execute("ALTER TABLE lobby_members ADD COLUMN joined INTEGER NOT NULL DEFAULT 0");
}

void SqliteStore::addPlayer(const std::string& playerId, const std::vector<std::uint8_t>& tokenHash,
                            std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("INSERT INTO players (id, token_hash, created) VALUES (?, ?, ?)")
      .bind(1, playerId).bindBlob(2, tokenHash).bind(3, nowMs).run();
}

std::optional<TokenHolder> SqliteStore::playerForToken(const std::vector<std::uint8_t>& tokenHash) {
  std::lock_guard lock(mutex_);
  auto row = db_.prepare("SELECT id, created FROM players WHERE token_hash = ?");
  row.bindBlob(1, tokenHash);
  if (!row.step()) return std::nullopt;
  return TokenHolder{row.text(0), row.integer(1)};
}

void SqliteStore::insertLobby(const Lobby& lobby) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  db_.prepare("INSERT INTO lobbies (id, name, max_players, player_count, is_private, host_id,"
              " created, last_heartbeat, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, lobby.id).bind(2, lobby.name).bind(3, std::int64_t{lobby.maxPlayers})
      .bind(4, static_cast<std::int64_t>(lobby.players.size()))
      .bind(5, std::int64_t{lobby.isPrivate ? 1 : 0}).bind(6, lobby.hostId)
      .bind(7, lobby.createdMs).bind(8, lobby.lastUpdatedMs).bind(9, encodeData(lobby.data))
      .run();
  std::int64_t seq = 0;
  for (const std::string& player : lobby.players)
    db_.prepare("INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES (?, ?, ?, ?)")
        .bind(1, lobby.id).bind(2, player).bind(3, seq++).bind(4, lobby.createdMs).run();
  transaction.commit();
}

void SqliteStore::loadMembersLocked(Lobby& lobby) {
  auto rows = db_.prepare("SELECT player_id FROM lobby_members WHERE lobby_id = ? ORDER BY seq");
  rows.bind(1, lobby.id);
  while (rows.step()) lobby.players.push_back(rows.text(0));
}

std::optional<Lobby> SqliteStore::loadLobbyLocked(const std::string& id,
                                                        std::int64_t aliveSinceMs) {
  auto row = db_.prepare(std::string(kLobbyColumns) + "WHERE id = ? AND last_heartbeat >= ?");
  row.bind(1, id).bind(2, aliveSinceMs);
  if (!row.step()) return std::nullopt;
  Lobby lobby = readLobbyRow(row);
  loadMembersLocked(lobby);
  return lobby;
}

std::optional<Lobby> SqliteStore::findLobby(const std::string& id, std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  return loadLobbyLocked(id, aliveSinceMs);
}

JoinOutcome SqliteStore::addMember(const std::string& lobbyId, const std::string& playerId,
                                   std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  auto lobby = db_.prepare(
      "SELECT max_players, player_count FROM lobbies WHERE id = ? AND last_heartbeat >= ?");
  lobby.bind(1, lobbyId).bind(2, aliveSinceMs);
  if (!lobby.step()) return JoinOutcome::NotFound;
  std::int64_t maxPlayers = lobby.integer(0);
  std::int64_t count = lobby.integer(1);
  auto member = db_.prepare("SELECT 1 FROM lobby_members WHERE lobby_id = ? AND player_id = ?");
  member.bind(1, lobbyId).bind(2, playerId);
  if (member.step()) return JoinOutcome::AlreadyMember;
  if (count >= maxPlayers) return JoinOutcome::Full;
  db_.prepare("INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES (?, ?,"
              " (SELECT COALESCE(MAX(seq), 0) + 1 FROM lobby_members WHERE lobby_id = ?), ?)")
      .bind(1, lobbyId).bind(2, playerId).bind(3, lobbyId).bind(4, nowMs()).run();
  db_.prepare("UPDATE lobbies SET player_count = player_count + 1 WHERE id = ?")
      .bind(1, lobbyId).run();
  transaction.commit();
  return JoinOutcome::Joined;
}

bool SqliteStore::removeMember(const std::string& lobbyId, const std::string& playerId) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  db_.prepare("DELETE FROM lobby_members WHERE lobby_id = ? AND player_id = ?")
      .bind(1, lobbyId).bind(2, playerId).run();
  if (db_.changes() == 0) return false;
  db_.prepare("UPDATE lobbies SET player_count = player_count - 1 WHERE id = ?")
      .bind(1, lobbyId).run();
  transaction.commit();
  return true;
}

bool SqliteStore::deleteLobby(const std::string& id) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM lobbies WHERE id = ?").bind(1, id).run();
  return db_.changes() > 0;
}

bool SqliteStore::touchLobby(const std::string& id, std::int64_t nowMs, std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("UPDATE lobbies SET last_heartbeat = ? WHERE id = ? AND last_heartbeat >= ?")
      .bind(1, nowMs).bind(2, id).bind(3, aliveSinceMs).run();
  return db_.changes() > 0;
}

std::vector<std::string> SqliteStore::lobbiesOf(const std::string& playerId,
                                                std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  auto rows = db_.prepare(
      "SELECT l.id FROM lobby_members m JOIN lobbies l ON l.id = m.lobby_id"
      " WHERE m.player_id = ? AND l.last_heartbeat >= ? ORDER BY l.created, l.id");
  rows.bind(1, playerId).bind(2, aliveSinceMs);
  std::vector<std::string> out;
  while (rows.step()) out.push_back(rows.text(0));
  return out;
}

std::vector<Lobby> SqliteStore::queryLobbies(const LobbyQuery& query,
                                                   std::int64_t aliveSinceMs) {
  // The SQL text is assembled from fixed fragments only; every value is a
  // bound parameter, collected in `values` in placeholder order.
  // "+last_heartbeat" keeps SQLite off the heartbeat index: nearly every lobby
  // is alive, so walking the listing index in the asked order and stopping at
  // the page's end is far cheaper than sorting every live lobby.
  std::string sql = std::string(kLobbyColumns) + "WHERE is_private = 0 AND +last_heartbeat >= ?";
  std::vector<FieldValue> values{aliveSinceMs};
  for (const LobbyFilter& filter : query.filters) {
    sql += std::string(" AND ") + columnOf(filter.field) + sqlOperator(filter.op) + "?";
    values.push_back(filter.value);
  }
  // Lobbies that tie on every asked key come in creation order: rowid grows
  // with every insert and is never below a live row's, so it is a creation
  // sequence among the lobbies that exist. It runs the way the creation time
  // is asked to ("newest first" puts the later of one millisecond first).
  bool sequenceAscending = true;
  for (const LobbyOrder& order : query.order)
    if (order.field == lobbywire::Field::Created) sequenceAscending = order.ascending;
  const char* sequenceAfter = sequenceAscending ? "rowid > (SELECT rowid FROM lobbies WHERE id = ?)"
                                                : "rowid < (SELECT rowid FROM lobbies WHERE id = ?)";
  if (query.after && !query.sampleResults) {
    // Rows strictly after the cursor in the (order..., id) sort: for each key,
    // the earlier keys equal and this one past the cursor.
    std::string any;
    std::size_t keys = query.order.size();
    for (std::size_t i = 0; i <= keys; ++i) {
      std::string term;
      for (std::size_t j = 0; j < i; ++j) {
        term += std::string(columnOf(query.order[j].field)) + " = ? AND ";
        values.push_back(query.after->values[j]);
      }
      if (i < keys) {
        term += std::string(columnOf(query.order[i].field)) +
                (query.order[i].ascending ? " > ?" : " < ?");
        values.push_back(query.after->values[i]);
      } else {
        term += sequenceAfter;
        values.push_back(query.after->lastId);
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
    sql += sequenceAscending ? "rowid ASC" : "rowid DESC";
  }
  sql += " LIMIT ? OFFSET ?";
  values.push_back(std::int64_t{query.count + 1});
  values.push_back(std::int64_t{query.skip});

  std::lock_guard lock(mutex_);
  auto rows = db_.prepare(sql);
  int index = 1;
  for (const FieldValue& value : values) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) rows.bind(index++, *number);
    else rows.bind(index++, std::get<std::string>(value));
  }
  std::vector<Lobby> out;
  while (rows.step()) out.push_back(readLobbyRow(rows));
  for (Lobby& lobby : out) loadMembersLocked(lobby);
  return out;
}

int SqliteStore::deleteLobbiesSilentSince(std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM lobbies WHERE last_heartbeat < ?").bind(1, aliveSinceMs).run();
  return db_.changes();
}

void SqliteStore::insertAllocation(const AllocationRecord& a) {
  std::lock_guard lock(mutex_);
  auto insert = db_.prepare(
      "INSERT INTO allocations (id, host_allocation, owner_id, key, join_code, max_connections,"
      " created, active_until) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, a.id);
  if (a.isHost()) insert.bindNull(2); else insert.bind(2, a.hostAllocationId);
  insert.bind(3, a.ownerId).bindBlob(4, a.key);
  if (a.joinCode.empty()) insert.bindNull(5); else insert.bind(5, a.joinCode);
  insert.bind(6, std::int64_t{a.maxConnections}).bind(7, a.createdMs).bind(8, a.activeUntilMs).run();
}

std::optional<AllocationRecord> SqliteStore::loadAllocationLocked(const std::string& column,
                                                                  const std::string& value,
                                                                  std::int64_t nowMs) {
  // A client allocation lives as long as its host allocation, so the time
  // check always reads the host's row.
  const std::string where = column == "join_code" ? "a.join_code = ?" : "a.id = ?";
  auto row = db_.prepare(
      "SELECT a.id, COALESCE(a.host_allocation, ''), a.owner_id, a.key, COALESCE(a.join_code, ''),"
      " a.max_connections, a.created, h.active_until FROM allocations a"
      " JOIN allocations h ON h.id = COALESCE(a.host_allocation, a.id)"
      " WHERE " + where + " AND h.active_until >= ?");
  row.bind(1, value).bind(2, nowMs);
  if (!row.step()) return std::nullopt;
  AllocationRecord a;
  a.id = row.text(0);
  a.hostAllocationId = row.text(1);
  a.ownerId = row.text(2);
  a.key = row.blob(3);
  a.joinCode = row.text(4);
  a.maxConnections = static_cast<int>(row.integer(5));
  a.createdMs = row.integer(6);
  a.activeUntilMs = row.integer(7);
  return a;
}

std::optional<AllocationRecord> SqliteStore::findAllocation(const std::string& id,
                                                            std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  return loadAllocationLocked("id", id, nowMs);
}

std::optional<AllocationRecord> SqliteStore::findByJoinCode(const std::string& code,
                                                            std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  return loadAllocationLocked("join_code", code, nowMs);
}

void SqliteStore::extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) {
  if (hostIds.empty()) return;
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  auto update = db_.prepare(
      "UPDATE allocations SET active_until = MAX(active_until, ?) WHERE id = ?"
      " AND host_allocation IS NULL");
  for (const std::string& id : hostIds) {
    update.bind(1, untilMs).bind(2, id).run();
    update.reset();
  }
  transaction.commit();
}

void SqliteStore::deleteAllocation(const std::string& hostId) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM allocations WHERE id = ? AND host_allocation IS NULL")
      .bind(1, hostId).run();
}

std::vector<std::string> SqliteStore::deleteExpiredAllocations(std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  auto rows = db_.prepare(
      "SELECT id FROM allocations WHERE host_allocation IS NULL AND active_until < ?");
  rows.bind(1, nowMs);
  std::vector<std::string> out;
  while (rows.step()) out.push_back(rows.text(0));
  db_.prepare("DELETE FROM allocations WHERE host_allocation IS NULL AND active_until < ?")
      .bind(1, nowMs).run();
  transaction.commit();
  return out;
}

}  // namespace openride::services

/*
 * Keeps players, lobbies with their members, and allocations in SQLite and turns rows back into
 * records. Methods that change rows hold mutex_ and work on db_, while lookups and listings get
 * their connection through Reading. The constructor builds the schema before it opens the readers.
 * A lobby's player_count repeats the number of its lobby_members rows, so the methods that add or
 * remove members change both in one transaction. Lookups compare stored times with a limit from
 * the caller, so an expired lobby or allocation disappears from them before its row is deleted.
 */
#include "services/SqliteStore.h"

#include "services/LobbySql.h"
#include "services/ServiceClock.h"
#include "services/SqliteLobbyRows.h"

namespace openride::services {
const std::string& sqliteLobbyColumns() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::string columns = lobbyColumns(kSqliteLobbySql);
  return columns;
}

// Reads columns by position, so 0 to 8 must stay in the order that lobbyColumns and
// lobbyListingSql select them. The statement must be standing on a row, after a step() that
// returned true.
Lobby readLobbyRow(SqliteStatement& row) {
  Lobby lobby;
  lobby.id = row.text(0);
  lobby.name = row.text(1);
  lobby.maxPlayers = static_cast<int>(row.integer(2));
  lobby.isPrivate = row.integer(3) != 0;
  lobby.hostId = row.text(4);
  lobby.createdMs = row.integer(5);
  lobby.lastUpdatedMs = row.integer(6);
  lobby.data = decodeLobbyData(row.text(7));
  lobby.players = splitMembers(row.text(8));
  return lobby;
}

// The schema comes first, so readers open a file that already has its tables and its journal mode.
// Paths that start with "file:" are also served by the writer alone, whatever they name.
SqliteStore::SqliteStore(const std::string& path, int readers) : db_(path) {
  createSchema();
  // A file in WAL mode lets readers run beside the one writer; an in-memory
  // database is one connection's own, so it reads through the writer.
  if (path == ":memory:" || path.empty() || path.rfind("file:", 0) == 0) return;
  // With `readers` at zero or below nothing is added, and reads share the writer as they do for an
  // in-memory database.
  for (int i = 0; i < readers; ++i) {
    auto reader = std::make_unique<SqliteDatabase>(path);
    // A change sent to a reader by mistake then fails, instead of competing with the writer
    // outside mutex_.
    reader->execute("PRAGMA query_only = ON");
    readers_.add(std::move(reader));
  }
}

// Holds either the writer's lock or a leased reader for as long as the object lives, so db() must
// not be used after it is gone.
SqliteStore::Reading::Reading(SqliteStore& store) {
  if (store.readers_.empty()) {
    // The mutex is not recursive: a method that already holds mutex_ must not create a Reading, or
    // it would deadlock whenever there are no readers.
    lock_ = std::unique_lock(store.mutex_);
    db_ = &store.db_;
  } else {
    lease_.emplace(store.readers_.lease());
    // The first star opens the optional and the second the lease, which leaves the address of the
    // leased connection.
    db_ = &**lease_;
  }
}

// Runs at every start. IF NOT EXISTS leaves existing tables as they are, so a column added to a
// CREATE statement does not reach older files without an ALTER TABLE step like the two at the end.
void SqliteStore::createSchema() {
  // SQLite keeps this setting per connection and normally has it off. Without it the ON DELETE
  // CASCADE clauses do nothing, and deleting a lobby would leave its members behind.
  db_.execute("PRAGMA foreign_keys = ON");
  // The mode is stored in the database file, so connections opened later find it already set.
  db_.execute("PRAGMA journal_mode = WAL");
  // An allocation may refer to another row of its own table: a host has NULL in host_allocation, a
  // client has its host's id and is deleted with it. The relay columns are not listed here, so a
  // new file also gets them from addAllocationRelays().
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
  addAllocationRelays();
}

// Database files from before join times were kept gain the column; their
// members show as joined at an unknown time (0).
void SqliteStore::addMemberJoinTimes() {
  auto columns = db_.prepare("SELECT 1 FROM pragma_table_info('lobby_members') WHERE name = 'joined'");
  // No row means no such column. SQLite accepts a NOT NULL column on a table with rows only if it
  // has a default other than NULL.
  if (!columns.step()) db_.execute("ALTER TABLE lobby_members ADD COLUMN joined INTEGER NOT NULL DEFAULT 0");
}

// Files from before relays ran apart gain the relay of each allocation; their
// allocations read as placed on this server's own relay (empty).
void SqliteStore::addAllocationRelays() {
  auto columns = db_.prepare("SELECT 1 FROM pragma_table_info('allocations') WHERE name = 'relay_host'");
  if (columns.step()) return;
  db_.execute("ALTER TABLE allocations ADD COLUMN relay_host TEXT NOT NULL DEFAULT '';"
              "ALTER TABLE allocations ADD COLUMN relay_port INTEGER NOT NULL DEFAULT 0");
}

// The id is the primary key and the token hash is unique, so a repeat of either breaks a
// constraint and adds no row.
void SqliteStore::addPlayer(const std::string& playerId, const std::vector<std::uint8_t>& tokenHash,
                            std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("INSERT INTO players (id, token_hash, created) VALUES (?, ?, ?)")
      .bind(1, playerId).bindBlob(2, tokenHash).bind(3, nowMs).run();
}

std::optional<TokenHolder> SqliteStore::playerForToken(const std::vector<std::uint8_t>& tokenHash) {
  // Declared before the statement and so destroyed after it: the statement is finished before the
  // connection is given up. The other reads keep the same order.
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  auto row = db.prepare("SELECT id, created FROM players WHERE token_hash = ?");
  row.bindBlob(1, tokenHash);
  // One step is enough, because the unique token_hash matches at most one row.
  if (!row.step()) return std::nullopt;
  return TokenHolder{row.text(0), row.integer(1)};
}

// The lobby and its members are committed together, so a reader on another connection sees all of
// them or none.
void SqliteStore::insertLobby(const Lobby& lobby) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  // The lobby row must come first because lobby_members refers to it. player_count is the length
  // of the list, which must not name a player twice: the members' primary key refuses the second.
  db_.prepare("INSERT INTO lobbies (id, name, max_players, player_count, is_private, host_id,"
              " created, last_heartbeat, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, lobby.id).bind(2, lobby.name).bind(3, std::int64_t{lobby.maxPlayers})
      .bind(4, static_cast<std::int64_t>(lobby.players.size()))
      .bind(5, std::int64_t{lobby.isPrivate ? 1 : 0}).bind(6, lobby.hostId)
      .bind(7, lobby.createdMs).bind(8, lobby.lastUpdatedMs).bind(9, encodeLobbyData(lobby.data))
      .run();
  // Numbers the members in list order. Three players get 0, 1 and 2, and the next one through
  // addMember gets 3.
  std::int64_t seq = 0;
  for (const std::string& player : lobby.players)
    db_.prepare("INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES (?, ?, ?, ?)")
        .bind(1, lobby.id).bind(2, player).bind(3, seq++).bind(4, lobby.createdMs).run();
  transaction.commit();
}

// Takes the connection as an argument so that it works with a reader or the writer. The caller
// must hold that connection during the call.
std::optional<Lobby> SqliteStore::loadLobby(SqliteDatabase& db, const std::string& id,
                                                        std::int64_t aliveSinceMs) {
  // The limit itself still counts as alive: with aliveSinceMs 1000 a heartbeat at 1000 is found
  // and one at 999 is not. The condition is joined straight onto the column text, which therefore
  // has to end in white space.
  auto row = db.prepare(sqliteLobbyColumns() + "WHERE id = ? AND last_heartbeat >= ?");
  row.bind(1, id).bind(2, aliveSinceMs);
  if (!row.step()) return std::nullopt;
  return readLobbyRow(row);
}

std::optional<Lobby> SqliteStore::findLobby(const std::string& id, std::int64_t aliveSinceMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  return loadLobby(db, id, aliveSinceMs);
}

// The order of the checks decides the answer: a player who is already in a full lobby gets
// AlreadyMember, not Full. The mutex is held from the count check to the commit, so two joins
// cannot both take the last place.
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
  // With max_players 4 and a count of 3 the join goes on and the count becomes 4; the next
  // newcomer gets Full.
  if (count >= maxPlayers) return JoinOutcome::Full;
  // The new seq is one above the highest in use, so a gap left by a departed member is not filled.
  // With 0 and 2 left the newcomer gets 3, and in a lobby without members it gets 1.
  db_.prepare("INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES (?, ?,"
              " (SELECT COALESCE(MAX(seq), 0) + 1 FROM lobby_members WHERE lobby_id = ?), ?)")
      .bind(1, lobbyId).bind(2, playerId).bind(3, lobbyId).bind(4, nowMs()).run();
  db_.prepare("UPDATE lobbies SET player_count = player_count + 1 WHERE id = ?")
      .bind(1, lobbyId).run();
  transaction.commit();
  return JoinOutcome::Joined;
}

// Changes only the member row and the count. A lobby that becomes empty stays, and host_id is
// untouched even if the host was the one removed.
bool SqliteStore::removeMember(const std::string& lobbyId, const std::string& playerId) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  db_.prepare("DELETE FROM lobby_members WHERE lobby_id = ? AND player_id = ?")
      .bind(1, lobbyId).bind(2, playerId).run();
  // Must be read before the UPDATE, since it reports on the latest statement. Zero means the
  // player was not a member, and the count must then not go down.
  if (db_.changes() == 0) return false;
  db_.prepare("UPDATE lobbies SET player_count = player_count - 1 WHERE id = ?")
      .bind(1, lobbyId).run();
  transaction.commit();
  return true;
}

// The member rows go with the lobby through the foreign key. SQLite leaves such cascaded rows out
// of its change count, so the result depends on the lobby row alone.
bool SqliteStore::deleteLobby(const std::string& id) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM lobbies WHERE id = ?").bind(1, id).run();
  return db_.changes() > 0;
}

// The limit is part of the UPDATE, so a heartbeat that arrives too late cannot revive an expired
// lobby. False means the lobby is unknown or has expired.
bool SqliteStore::touchLobby(const std::string& id, std::int64_t nowMs, std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("UPDATE lobbies SET last_heartbeat = ? WHERE id = ? AND last_heartbeat >= ?")
      .bind(1, nowMs).bind(2, id).bind(3, aliveSinceMs).run();
  return db_.changes() > 0;
}

std::vector<std::string> SqliteStore::lobbiesOf(const std::string& playerId,
                                                std::int64_t aliveSinceMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  // The id settles ties between lobbies created in the same millisecond, which keeps the order the
  // same from call to call.
  auto rows = db.prepare(
      "SELECT l.id FROM lobby_members m JOIN lobbies l ON l.id = m.lobby_id"
      " WHERE m.player_id = ? AND l.last_heartbeat >= ? ORDER BY l.created, l.id");
  rows.bind(1, playerId).bind(2, aliveSinceMs);
  std::vector<std::string> out;
  while (rows.step()) out.push_back(rows.text(0));
  return out;
}

std::vector<Lobby> SqliteStore::queryLobbies(const LobbyQuery& query,
                                                   std::int64_t aliveSinceMs) {
  // Built before the Reading, so that no connection or lock is held during this work.
  const LobbyListingSql listing = lobbyListingSql(query, aliveSinceMs, kSqliteLobbySql);
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  auto rows = db.prepare(listing.sql);
  // SQLite numbers parameters from 1. The values must be in the order of the placeholders in the
  // SQL text.
  int index = 1;
  for (const FieldValue& value : listing.values) {
    // Numbers are bound as integers because SQLite does not treat an integer and its text form as
    // equal by themselves. A value that is neither int64 nor string would make std::get throw.
    if (const auto* number = std::get_if<std::int64_t>(&value)) rows.bind(index++, *number);
    else rows.bind(index++, std::get<std::string>(value));
  }
  std::vector<Lobby> out;
  while (rows.step()) out.push_back(readLobbyRow(rows));
  return out;
}

// Uses the strict opposite of the lookups' condition, so a lobby they still find is not deleted
// for the same limit. The result counts lobbies, not their members.
int SqliteStore::deleteLobbiesSilentSince(std::int64_t aliveSinceMs) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM lobbies WHERE last_heartbeat < ?").bind(1, aliveSinceMs).run();
  return db_.changes();
}

void SqliteStore::insertAllocation(const AllocationRecord& a) {
  std::lock_guard lock(mutex_);
  auto insert = db_.prepare(
      "INSERT INTO allocations (id, host_allocation, owner_id, key, join_code, max_connections,"
      " created, active_until, relay_host, relay_port) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, a.id);
  // The NULL is what marks a host for the queries below. A client's host must already be stored,
  // or the foreign key refuses the row.
  if (a.isHost()) insert.bindNull(2); else insert.bind(2, a.hostAllocationId);
  insert.bind(3, a.ownerId).bindBlob(4, a.key);
  // A UNIQUE column accepts many NULLs but only one empty string, so allocations without a code
  // need NULL.
  if (a.joinCode.empty()) insert.bindNull(5); else insert.bind(5, a.joinCode);
  insert.bind(6, std::int64_t{a.maxConnections}).bind(7, a.createdMs).bind(8, a.activeUntilMs)
      .bind(9, a.relayHost).bind(10, std::int64_t{a.relayPort}).run();
}

std::optional<AllocationRecord> SqliteStore::loadAllocation(SqliteDatabase& db, const std::string& column,
                                                                  const std::string& value,
                                                                  std::int64_t nowMs) {
  // A client allocation lives as long as its host allocation, so the time
  // check always reads the host's row.
  const std::string where = column == "join_code" ? "a.join_code = ?" : "a.id = ?";
  // For a host, COALESCE gives its own id and h is the same row as a; for a client, h is the
  // host's row. The other two COALESCE calls turn NULL back into the empty strings that
  // insertAllocation started from.
  auto row = db.prepare(
      "SELECT a.id, COALESCE(a.host_allocation, ''), a.owner_id, a.key, COALESCE(a.join_code, ''),"
      " a.max_connections, a.created, h.active_until, a.relay_host, a.relay_port FROM allocations a"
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
  // This is the host's time, also for a client, whose own active_until is not read.
  a.activeUntilMs = row.integer(7);
  a.relayHost = row.text(8);
  a.relayPort = static_cast<std::uint16_t>(row.integer(9));
  return a;
}

std::optional<AllocationRecord> SqliteStore::findAllocation(const std::string& id,
                                                            std::int64_t nowMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  return loadAllocation(db, "id", id, nowMs);
}

std::optional<AllocationRecord> SqliteStore::findByJoinCode(const std::string& code,
                                                            std::int64_t nowMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  return loadAllocation(db, "join_code", code, nowMs);
}

// Ids of client allocations and unknown ids change nothing.
void SqliteStore::extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) {
  if (hostIds.empty()) return;
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  // MAX means a time can only move forward: a host active until 5000 keeps that when untilMs is
  // 3000.
  auto update = db_.prepare(
      "UPDATE allocations SET active_until = MAX(active_until, ?) WHERE id = ?"
      " AND host_allocation IS NULL");
  for (const std::string& id : hostIds) {
    update.bind(1, untilMs).bind(2, id).run();
    // SQLite refuses new bindings on a statement that has run and not been reset, so the next
    // round needs this.
    update.reset();
  }
  transaction.commit();
}

// The clients of the host go with it through the foreign key. The id of a client deletes nothing.
void SqliteStore::deleteAllocation(const std::string& hostId) {
  std::lock_guard lock(mutex_);
  db_.prepare("DELETE FROM allocations WHERE id = ? AND host_allocation IS NULL")
      .bind(1, hostId).run();
}

// Returns the ids of the deleted hosts only; their clients' rows go by cascade and are not listed.
std::vector<std::string> SqliteStore::deleteExpiredAllocations(std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  // The ids must be collected before the rows are gone. The DELETE repeats this condition under
  // the same lock and transaction, so the list matches what is removed.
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

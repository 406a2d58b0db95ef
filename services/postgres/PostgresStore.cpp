/*
 * Keeps players, lobbies and relay allocations in PostgreSQL tables, which the constructor
 * migrates before any other operation can run. Callers pass in the cutoff times, and the WHERE
 * clauses compare them with last_heartbeat or active_until, so a lapsed row is already invisible
 * before a sweep deletes it. A lobby's member count is stored beside its member rows, and every
 * change to one must change the other in the same statement or transaction. Client allocations
 * point at a host allocation, whose row alone decides their expiry and whose deletion cascades to
 * them.
 */
#include "services/postgres/PostgresStore.h"

#include "services/LobbySql.h"
#include "services/ServiceClock.h"

namespace openride::services::postgres {
namespace {

// Built on first use and then shared by all threads; the language makes the initialisation of a
// local static thread-safe.
const std::string& lobbyColumnsSql() {
  static const std::string columns = lobbyColumns(kPostgresLobbySql);
  return columns;
}

Parameter text(const std::string& value) { return value; }

// Turns a listing's value into its bound text form. Whatever is not an integer has to be a string,
// or std::get throws.
Parameter fieldValue(const FieldValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return number(*n);
  return std::get<std::string>(value);
}

}  // namespace

// Reads by position, so the order of the selected columns and the indexes 0 to 8 here must change
// together. The data and the members each arrive packed in one text column and are unpacked by the
// helpers.
Lobby readLobbyRow(const Rows& rows, int row) {
  Lobby lobby;
  lobby.id = rows.text(row, 0);
  lobby.name = rows.text(row, 1);
  lobby.maxPlayers = static_cast<int>(rows.integer(row, 2));
  lobby.isPrivate = rows.integer(row, 3) != 0;
  lobby.hostId = rows.text(row, 4);
  lobby.createdMs = rows.integer(row, 5);
  lobby.lastUpdatedMs = rows.integer(row, 6);
  lobby.data = decodeLobbyData(rows.text(row, 7));
  lobby.players = splitMembers(rows.text(row, 8));
  return lobby;
}

PostgresStore::PostgresStore(const std::string& location, const std::string& password,
                             int connections)
    : pool_(location, password, connections) {
  // If the migration throws, the constructor does too, so no store exists on a schema that this
  // program cannot use.
  auto connection = pool_.lease();
  migrateSchema(*connection);
}

// Both the id and the token hash are unique in the table, so a repeat of either is refused by the
// database.
void PostgresStore::addPlayer(const std::string& playerId, const std::vector<std::uint8_t>& tokenHash,
                              std::int64_t nowMs) {
  pool_.lease()->run("INSERT INTO players (id, token_hash, created) VALUES ($1, $2, $3)",
                     {text(playerId), bytes(tokenHash), number(nowMs)});
}

// The hash is unique, so at most one row comes back; an unknown hash gives nullopt.
std::optional<TokenHolder> PostgresStore::playerForToken(const std::vector<std::uint8_t>& tokenHash) {
  Rows rows = pool_.lease()->run("SELECT id, created FROM players WHERE token_hash = $1",
                                 {bytes(tokenHash)});
  if (rows.count() == 0) return std::nullopt;
  return TokenHolder{rows.text(0, 0), rows.integer(0, 1)};
}

// Stores the lobby and its first members as one unit: if any insert throws, the Transaction rolls
// back the rest.
void PostgresStore::insertLobby(const Lobby& lobby) {
  auto connection = pool_.lease();
  Transaction transaction(*connection);
  // The lobby row has to come first, since lobby_members.lobby_id refers to it. player_count
  // starts as the size of the player list, matching the member rows inserted below.
  connection->run(
      "INSERT INTO lobbies (id, name, max_players, player_count, is_private, host_id, created,"
      " last_heartbeat, data) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
      {text(lobby.id), text(lobby.name), number(lobby.maxPlayers),
       number(static_cast<std::int64_t>(lobby.players.size())), number(lobby.isPrivate ? 1 : 0),
       text(lobby.hostId), number(lobby.createdMs), number(lobby.lastUpdatedMs),
       text(encodeLobbyData(lobby.data))});
  // Members are numbered 0, 1, 2 in list order, and all of them count as having joined when the
  // lobby was created.
  std::int64_t seq = 0;
  for (const std::string& player : lobby.players)
    connection->run(
        "INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES ($1, $2, $3, $4)",
        {text(lobby.id), text(player), number(seq++), number(lobby.createdMs)});
  transaction.commit();
}

// A lobby whose last heartbeat is exactly `aliveSinceMs` still counts as alive; an older one gives
// nullopt even while its row exists.
std::optional<Lobby> PostgresStore::findLobby(const std::string& id, std::int64_t aliveSinceMs) {
  Rows rows = pool_.lease()->run(lobbyColumnsSql() + "WHERE id = $1 AND last_heartbeat >= $2",
                                 {text(id), number(aliveSinceMs)});
  if (rows.count() == 0) return std::nullopt;
  return readLobbyRow(rows, 0);
}

// Checks and joins under one lock on the lobby's row. Each early return leaves the transaction
// uncommitted, so its destructor rolls back and the lock is released.
JoinOutcome PostgresStore::addMember(const std::string& lobbyId, const std::string& playerId,
                                     std::int64_t aliveSinceMs) {
  auto connection = pool_.lease();
  Transaction transaction(*connection);
  // The row lock makes racing joins on any instance take turns on the count.
  Rows lobby = connection->run(
      "SELECT max_players, player_count FROM lobbies WHERE id = $1 AND last_heartbeat >= $2"
      " FOR UPDATE",
      {text(lobbyId), number(aliveSinceMs)});
  if (lobby.count() == 0) return JoinOutcome::NotFound;
  const std::int64_t maxPlayers = lobby.integer(0, 0);
  const std::int64_t count = lobby.integer(0, 1);
  // Membership is checked before room, so a player already in a full lobby gets AlreadyMember and
  // not Full.
  if (connection->run("SELECT 1 FROM lobby_members WHERE lobby_id = $1 AND player_id = $2",
                      {text(lobbyId), text(playerId)}).count() > 0)
    return JoinOutcome::AlreadyMember;
  if (count >= maxPlayers) return JoinOutcome::Full;
  // The new member goes behind the highest seq: after 0, 1, 2 it gets 3, and in a lobby without
  // members it gets 1. The row lock taken above keeps two joins from reading the same maximum.
  connection->run(
      "INSERT INTO lobby_members (lobby_id, player_id, seq, joined) VALUES ($1, $2,"
      " (SELECT COALESCE(MAX(seq), 0) + 1 FROM lobby_members WHERE lobby_id = $1), $3)",
      {text(lobbyId), text(playerId), number(nowMs())});
  // Must stay in the transaction of the insert, because the next join trusts player_count and does
  // not count the member rows.
  connection->run("UPDATE lobbies SET player_count = player_count + 1 WHERE id = $1", {text(lobbyId)});
  transaction.commit();
  return JoinOutcome::Joined;
}

bool PostgresStore::removeMember(const std::string& lobbyId, const std::string& playerId) {
  // One statement: the count falls only when this call removed the member.
  Rows rows = pool_.lease()->run(
      "WITH gone AS (DELETE FROM lobby_members WHERE lobby_id = $1 AND player_id = $2"
      " RETURNING lobby_id)"
      " UPDATE lobbies SET player_count = player_count - 1 WHERE id IN (SELECT lobby_id FROM gone)",
      {text(lobbyId), text(playerId)});
  // affected() counts the outer UPDATE, so it is 1 when a member was removed and 0 when there was
  // none to remove.
  return rows.affected() > 0;
}

// The member rows go with the lobby through ON DELETE CASCADE.
bool PostgresStore::deleteLobby(const std::string& id) {
  return pool_.lease()->run("DELETE FROM lobbies WHERE id = $1", {text(id)}).affected() > 0;
}

// Renews only a lobby that is still alive: with a cutoff of 1000, a heartbeat of 900 is left alone
// and the result is false. A lapsed lobby therefore cannot come back.
bool PostgresStore::touchLobby(const std::string& id, std::int64_t nowMs, std::int64_t aliveSinceMs) {
  return pool_.lease()
             ->run("UPDATE lobbies SET last_heartbeat = $1 WHERE id = $2 AND last_heartbeat >= $3",
                   {number(nowMs), text(id), number(aliveSinceMs)})
             .affected() > 0;
}

// Oldest lobby first; the lobby's own seq settles equal creation times.
std::vector<std::string> PostgresStore::lobbiesOf(const std::string& playerId,
                                                  std::int64_t aliveSinceMs) {
  Rows rows = pool_.lease()->run(
      "SELECT l.id FROM lobby_members m JOIN lobbies l ON l.id = m.lobby_id"
      " WHERE m.player_id = $1 AND l.last_heartbeat >= $2 ORDER BY l.created, l.seq",
      {text(playerId), number(aliveSinceMs)});
  std::vector<std::string> out;
  for (int i = 0; i < rows.count(); ++i) out.push_back(rows.text(i, 0));
  return out;
}

std::vector<Lobby> PostgresStore::queryLobbies(const LobbyQuery& query, std::int64_t aliveSinceMs) {
  const LobbyListingSql listing = lobbyListingSql(query, aliveSinceMs, kPostgresLobbySql);
  std::vector<Parameter> params;
  // The order of the values has to match the numbered placeholders in the listing's SQL.
  for (const FieldValue& value : listing.values) params.push_back(fieldValue(value));
  Rows rows = pool_.lease()->run(listing.sql, params);
  std::vector<Lobby> out;
  for (int i = 0; i < rows.count(); ++i) out.push_back(readLobbyRow(rows, i));
  return out;
}

// The strict comparison is the exact opposite of the >= in the reads, so no lobby that findLobby
// would still return is swept. Gives the number deleted.
int PostgresStore::deleteLobbiesSilentSince(std::int64_t aliveSinceMs) {
  // One statement: instances sweeping at once each delete a lobby at most
  // once between them, so none is counted twice.
  return pool_.lease()
      ->run("DELETE FROM lobbies WHERE last_heartbeat < $1", {number(aliveSinceMs)})
      .affected();
}

// A host allocation stores NULL as its host, which the other queries use to recognise it. An empty
// join code also becomes NULL, since the UNIQUE column accepts many NULLs but only one empty
// string. A client's host must be stored first to satisfy the foreign key.
void PostgresStore::insertAllocation(const AllocationRecord& a) {
  pool_.lease()->run(
      "INSERT INTO allocations (id, host_allocation, owner_id, key, join_code, max_connections,"
      " created, active_until, relay_host, relay_port)"
      " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
      {text(a.id), a.isHost() ? Parameter{} : text(a.hostAllocationId), text(a.ownerId), bytes(a.key),
       a.joinCode.empty() ? Parameter{} : text(a.joinCode), number(a.maxConnections),
       number(a.createdMs), number(a.activeUntilMs), text(a.relayHost), number(a.relayPort)});
}

// Joins the allocation to its host's row, or to itself when it is a host, and reports that row's
// active_until. Only one of two fixed conditions is put into the text; the value itself is bound.
std::optional<AllocationRecord> PostgresStore::loadAllocation(bool byJoinCode, const std::string& value,
                                                              std::int64_t nowMs) {
  // A client allocation lives as long as its host allocation, so the time
  // check always reads the host's row.
  const std::string sql = std::string(
      "SELECT a.id, COALESCE(a.host_allocation, ''), a.owner_id, a.key, COALESCE(a.join_code, ''),"
      " a.max_connections, a.created, h.active_until, a.relay_host, a.relay_port FROM allocations a"
      " JOIN allocations h ON h.id = COALESCE(a.host_allocation, a.id) WHERE ") +
      (byJoinCode ? "a.join_code = $1" : "a.id = $1") + " AND h.active_until >= $2";
  Rows rows = pool_.lease()->run(sql, {text(value), number(nowMs)});
  if (rows.count() == 0) return std::nullopt;
  AllocationRecord a;
  // COALESCE has turned the NULLs of insertAllocation back into empty strings, so these fields
  // read as they were given.
  a.id = rows.text(0, 0);
  a.hostAllocationId = rows.text(0, 1);
  a.ownerId = rows.text(0, 2);
  a.key = rows.blob(0, 3);
  a.joinCode = rows.text(0, 4);
  a.maxConnections = static_cast<int>(rows.integer(0, 5));
  a.createdMs = rows.integer(0, 6);
  a.activeUntilMs = rows.integer(0, 7);
  a.relayHost = rows.text(0, 8);
  a.relayPort = static_cast<std::uint16_t>(rows.integer(0, 9));
  return a;
}

std::optional<AllocationRecord> PostgresStore::findAllocation(const std::string& id,
                                                              std::int64_t nowMs) {
  return loadAllocation(false, id, nowMs);
}

std::optional<AllocationRecord> PostgresStore::findByJoinCode(const std::string& code,
                                                              std::int64_t nowMs) {
  return loadAllocation(true, code, nowMs);
}

// Moves the expiry of host allocations forward; GREATEST keeps a later time that is already
// stored. Ids of client allocations match nothing.
void PostgresStore::extendAllocations(const std::vector<std::string>& hostIds, std::int64_t untilMs) {
  if (hostIds.empty()) return;
  // The ids go in as one array parameter: one statement whatever their number.
  std::string array = "{";
  // Writes a PostgreSQL array literal: the ids a and b"c become {"a","b\"c"}. The quotes keep
  // commas and braces inside an id from splitting it, and the backslash does the same for quotes
  // and backslashes.
  for (const std::string& id : hostIds) {
    if (array.size() > 1) array += ',';
    array += '"';
    for (char c : id) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
  }
  array += '}';
  pool_.lease()->run(
      "UPDATE allocations SET active_until = GREATEST(active_until, $1)"
      " WHERE id = ANY($2::text[]) AND host_allocation IS NULL",
      {number(untilMs), array});
}

// Deletes only a host allocation, and its clients by cascade; a client's id leaves the table as it
// is.
void PostgresStore::deleteAllocation(const std::string& hostId) {
  pool_.lease()->run("DELETE FROM allocations WHERE id = $1 AND host_allocation IS NULL",
                     {text(hostId)});
}

// Returns the ids of the hosts alone: their clients go by cascade, which RETURNING does not list.
// A host expiring exactly at `nowMs` stays, as loadAllocation still finds it.
std::vector<std::string> PostgresStore::deleteExpiredAllocations(std::int64_t nowMs) {
  Rows rows = pool_.lease()->run(
      "DELETE FROM allocations WHERE host_allocation IS NULL AND active_until < $1 RETURNING id",
      {number(nowMs)});
  std::vector<std::string> out;
  for (int i = 0; i < rows.count(); ++i) out.push_back(rows.text(i, 0));
  return out;
}

}  // namespace openride::services::postgres

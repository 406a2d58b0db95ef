// The operator console's reads of the store, and the house adverts' rows.
#include "services/LobbySql.h"
#include "services/postgres/PostgresStore.h"

namespace openride::services::postgres {
namespace {

// The filter matches anywhere in the name, without LIKE, so a name holding
// % or _ is searched for as typed.
constexpr const char* kNameMatches =
    "WHERE last_heartbeat >= $1 AND ($2::text = '' OR strpos(lower(name), lower($2::text)) > 0) ";

}  // namespace

// Reads one page of the live lobbies, newest first, with the join time of each member. An empty
// `nameContains` matches every name. The one leased connection serves all the queries here: the
// count, the page, then one member query per lobby on it.
OperatorLobbyPage PostgresStore::operatorLobbies(const std::string& nameContains, int offset,
                                                 int count, std::int64_t aliveSinceMs) {
  auto connection = pool_.lease();
  OperatorLobbyPage page;
  // The total covers all matches, not just this page, so a caller can tell how many pages there
  // are. It shares its filter with the page query below, and the two must keep $1 and $2 in the
  // same order.
  Rows total = connection->run(std::string("SELECT COUNT(*) FROM lobbies ") + kNameMatches,
                               {number(aliveSinceMs), nameContains});
  if (total.count() > 0) page.total = total.integer(0, 0);
  // The id breaks ties between lobbies created in the same millisecond, which keeps their order
  // fixed from page to page. With count 20 and offset 40 this gives matches 41 to 60.
  Rows rows = connection->run(
      lobbyColumns(kPostgresLobbySql) + kNameMatches + "ORDER BY created DESC, id LIMIT $3 OFFSET $4",
      {number(aliveSinceMs), nameContains, number(count), number(offset)});
  for (int i = 0; i < rows.count(); ++i) {
    OperatorLobby entry{readLobbyRow(rows, i), {}};
    // Drops the players that readLobbyRow filled in, because the loop below pushes names and join
    // times from the same rows: players[m] and joinedMs[m] then speak of one member.
    entry.lobby.players.clear();
    Rows members = connection->run(
        "SELECT player_id, joined FROM lobby_members WHERE lobby_id = $1 ORDER BY seq",
        {entry.lobby.id});
    for (int m = 0; m < members.count(); ++m) {
      entry.lobby.players.push_back(members.text(m, 0));
      entry.joinedMs.push_back(members.integer(m, 1));
    }
    page.lobbies.push_back(std::move(entry));
  }
  return page;
}

// Counts rows by their creation time, so a player is counted once, when addPlayer stored it.
std::int64_t PostgresStore::signInsSince(std::int64_t sinceMs) {
  Rows rows = pool_.lease()->run("SELECT COUNT(*) FROM players WHERE created >= $1", {number(sinceMs)});
  return rows.count() > 0 ? rows.integer(0, 0) : 0;
}

// Integer division cuts each time down to the start of its minute: 125000 / 60000 * 60000 is
// 120000. A minute in which no player was created has no entry, so the caller must expect gaps.
std::vector<MinuteCount> PostgresStore::signInsPerMinute(std::int64_t sinceMs) {
  Rows rows = pool_.lease()->run(
      "SELECT created / 60000 * 60000 AS minute, COUNT(*) FROM players WHERE created >= $1"
      " GROUP BY minute ORDER BY minute",
      {number(sinceMs)});
  std::vector<MinuteCount> out;
  for (int i = 0; i < rows.count(); ++i) out.push_back({rows.integer(i, 0), rows.integer(i, 1)});
  return out;
}

std::vector<AdvertCounts> PostgresStore::advertCounts() {
  Rows rows = pool_.lease()->run(
      "SELECT unit, requests, fills, impressions, clicks, rewards FROM advert_counters ORDER BY unit");
  std::vector<AdvertCounts> out;
  for (int i = 0; i < rows.count(); ++i)
    out.push_back({rows.text(i, 0), rows.integer(i, 1), rows.integer(i, 2), rows.integer(i, 3),
                   rows.integer(i, 4), rows.integer(i, 5)});
  return out;
}

// Adds `d` to the stored counters; it does not replace them. A unit's first call inserts the
// values as they are, and later ones add to the row: 10 stored requests and a delta of 3 make 13.
// The sum is made inside the database, so concurrent calls do not overwrite each other's counts.
void PostgresStore::addAdvertCounts(const AdvertCounts& d) {
  pool_.lease()->run(
      "INSERT INTO advert_counters AS c (unit, requests, fills, impressions, clicks, rewards)"
      " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (unit) DO UPDATE SET"
      " requests = c.requests + $2, fills = c.fills + $3, impressions = c.impressions + $4,"
      " clicks = c.clicks + $5, rewards = c.rewards + $6",
      {d.unit, number(d.requests), number(d.fills), number(d.impressions), number(d.clicks),
       number(d.rewards)});
}

// Gives an empty string when this player has no remembered advert for the unit.
std::string PostgresStore::lastAdvertServed(const std::string& playerId, const std::string& unit) {
  Rows rows = pool_.lease()->run("SELECT creative FROM advert_views WHERE player_id = $1 AND unit = $2",
                                 {playerId, unit});
  return rows.count() > 0 ? rows.text(0, 0) : std::string();
}

// The key (player_id, unit) leaves one row per pair, so a newer advert overwrites the older one
// and no history builds up.
void PostgresStore::rememberAdvertServed(const std::string& playerId, const std::string& unit,
                                         const std::string& creativeId, std::int64_t nowMs) {
  pool_.lease()->run(
      "INSERT INTO advert_views (player_id, unit, creative, served) VALUES ($1, $2, $3, $4)"
      " ON CONFLICT (player_id, unit) DO UPDATE SET creative = $3, served = $4",
      {playerId, unit, creativeId, number(nowMs)});
}

}  // namespace openride::services::postgres

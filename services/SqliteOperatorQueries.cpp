// The operator console's reads of the store, and the advert counters.
#include "services/SqliteLobbyRows.h"
#include "services/SqliteStore.h"

namespace openride::services {
namespace {

// The filter matches anywhere in the name, without LIKE, so a name holding
// % or _ is searched for as typed.
constexpr const char* kNameMatches =
    "WHERE last_heartbeat >= ?1 AND (?2 = '' OR instr(lower(name), lower(?2)) > 0) ";

}  // namespace

// Runs three steps: count all matches, read one page of lobbies, then fill in each lobby's
// members. The total ignores offset and count, so it stays the same from page to page.
OperatorLobbyPage SqliteStore::operatorLobbies(const std::string& nameContains, int offset,
                                               int count, std::int64_t aliveSinceMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  OperatorLobbyPage page;
  auto total = db.prepare(std::string("SELECT COUNT(*) FROM lobbies ") + kNameMatches);
  total.bind(1, aliveSinceMs).bind(2, nameContains);
  if (total.step()) page.total = total.integer(0);

  // The id breaks ties between lobbies created in the same millisecond, so their order is fixed
  // and paging neither repeats nor skips them while the data stands still.
  auto rows = db.prepare(sqliteLobbyColumns() + kNameMatches +
                          "ORDER BY created DESC, id LIMIT ?3 OFFSET ?4");
  rows.bind(1, aliveSinceMs).bind(2, nameContains).bind(3, std::int64_t{count})
      .bind(4, std::int64_t{offset});
  while (rows.step()) page.lobbies.push_back({readLobbyRow(rows), {}});

  auto members = db.prepare(
      "SELECT player_id, joined FROM lobby_members WHERE lobby_id = ? ORDER BY seq");
  for (OperatorLobby& entry : page.lobbies) {
    // The players are read again together with their join times, so that players[i] and
    // joinedMs[i] describe the same member. Without the clear, any names already in the row would
    // shift the two lists apart.
    entry.lobby.players.clear();
    members.bind(1, entry.lobby.id);
    while (members.step()) {
      entry.lobby.players.push_back(members.text(0));
      entry.joinedMs.push_back(members.integer(1));
    }
    // SQLite does not accept new bindings on a statement that has been stepped until it is reset,
    // so this must come before the next lobby's bind.
    members.reset();
  }
  return page;
}

std::int64_t SqliteStore::signInsSince(std::int64_t sinceMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  auto row = db.prepare("SELECT COUNT(*) FROM players WHERE created >= ?");
  row.bind(1, sinceMs);
  return row.step() ? row.integer(0) : 0;
}

// Integer division rounds each time down to its minute: 125000 / 60000 * 60000 is 120000. When
// sinceMs falls inside a minute, the first count covers just the part from sinceMs on, though it
// carries the full minute's start.
std::vector<MinuteCount> SqliteStore::signInsPerMinute(std::int64_t sinceMs) {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  auto rows = db.prepare(
      "SELECT created / 60000 * 60000 AS minute, COUNT(*) FROM players WHERE created >= ?"
      " GROUP BY minute ORDER BY minute");
  rows.bind(1, sinceMs);
  std::vector<MinuteCount> out;
  while (rows.step()) out.push_back({rows.integer(0), rows.integer(1)});
  return out;
}

std::vector<AdvertCounts> SqliteStore::advertCounts() {
  Reading reading(*this);
  SqliteDatabase& db = reading.db();
  auto rows = db.prepare(
      "SELECT unit, requests, fills, impressions, clicks, rewards FROM advert_counters ORDER BY unit");
  std::vector<AdvertCounts> out;
  // The columns fill AdvertCounts by position, so the SELECT list and the struct's fields must
  // keep the same order.
  while (rows.step())
    out.push_back({rows.text(0), rows.integer(1), rows.integer(2), rows.integer(3),
                   rows.integer(4), rows.integer(5)});
  return out;
}

// The first delta for a unit becomes its row, and later ones are added to it. With 10 requests
// stored, a delta of 3 leaves 13. The addition happens inside the one statement, so no count is
// read out and written back stale.
void SqliteStore::addAdvertCounts(const AdvertCounts& d) {
  std::lock_guard lock(mutex_);
  db_.prepare(
         "INSERT INTO advert_counters (unit, requests, fills, impressions, clicks, rewards)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (unit) DO UPDATE SET"
         " requests = requests + ?2, fills = fills + ?3, impressions = impressions + ?4,"
         " clicks = clicks + ?5, rewards = rewards + ?6")
      .bind(1, d.unit).bind(2, d.requests).bind(3, d.fills).bind(4, d.impressions)
      .bind(5, d.clicks).bind(6, d.rewards).run();
}

}  // namespace openride::services

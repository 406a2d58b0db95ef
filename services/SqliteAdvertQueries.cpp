// The house adverts' rows: which creative a consenting player saw last per unit.
#include "services/SqliteStore.h"

namespace openride::services {

// An empty string means that no creative is remembered for this player and unit.
std::string SqliteStore::lastAdvertServed(const std::string& playerId, const std::string& unit) {
  std::lock_guard lock(mutex_);
  auto row = db_.prepare("SELECT creative FROM advert_views WHERE player_id = ? AND unit = ?");
  row.bind(1, playerId).bind(2, unit);
  return row.step() ? row.text(0) : std::string();
}

// Keeps one row per player and unit: the first call inserts it, later ones overwrite creative and
// time. The numbered parameters let the update reuse ?3 and ?4, so each value is bound once.
void SqliteStore::rememberAdvertServed(const std::string& playerId, const std::string& unit,
                                       const std::string& creativeId, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  db_.prepare(
         "INSERT INTO advert_views (player_id, unit, creative, served) VALUES (?1, ?2, ?3, ?4)"
         " ON CONFLICT (player_id, unit) DO UPDATE SET creative = ?3, served = ?4")
      .bind(1, playerId).bind(2, unit).bind(3, creativeId).bind(4, nowMs).run();
}

}  // namespace openride::services

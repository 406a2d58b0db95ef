#pragma once
// What the house adverts keep: the counts per ad unit, and which creative a
// player who accepted personalised adverts saw last on a unit, so the next
// request shows that player another one. A player who declined is never
// written here. Any store of the server (SQLite now, others later) can take it on.
#include <cstdint>
#include <string>
#include <vector>

#include "services/ServiceStore.h"

namespace openride::services {

class AdvertStore {
 public:
  virtual ~AdvertStore() = default;
  /// Every unit with counts, by unit name.
  virtual std::vector<AdvertCounts> advertCounts() = 0;
  /// Adds `delta`'s counts to its unit's (creating the unit).
  virtual void addAdvertCounts(const AdvertCounts& delta) = 0;
  /// The creative last served to `playerId` on `unit`; empty when none was.
  virtual std::string lastAdvertServed(const std::string& playerId, const std::string& unit) = 0;
  virtual void rememberAdvertServed(const std::string& playerId, const std::string& unit,
                                    const std::string& creativeId, std::int64_t nowMs) = 0;
};

}  // namespace openride::services

#pragma once
// A lobby, one record for both sides: the services server stores and answers
// with it, and the game gets it back from create, join, get and query. On the
// game's side only the entries this player may see are in `data`. The wire
// words are in core/services/LobbyWire.h.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/services/LobbyWire.h"

namespace openride::services {

struct LobbyDataEntry {
  std::string value;
  lobbywire::Visibility visibility = lobbywire::Visibility::Public;
  /// Query index slot: "none" (the game's own entries), or "S1".."S5", "N1".."N5".
  /// Kept for the client; the service does not search by it.
  std::string index = lobbywire::kNoIndex;
};

struct Lobby {
  std::string id;
  std::string name;
  int maxPlayers = 0;
  bool isPrivate = false;
  std::string hostId;
  /// Milliseconds since the Unix epoch (ISO-8601 UTC text on the wire).
  std::int64_t createdMs = 0;
  /// The last heartbeat, milliseconds since the Unix epoch.
  std::int64_t lastUpdatedMs = 0;
  /// Player ids in joining order; the host is first.
  std::vector<std::string> players;
  std::map<std::string, LobbyDataEntry> data;

  int availableSlots() const { return maxPlayers - static_cast<int>(players.size()); }

  /// The entry's value, or empty when the lobby has no such entry (or hides it from us).
  std::string dataValue(const std::string& key) const {
    auto it = data.find(key);
    return it == data.end() ? std::string() : it->second.value;
  }
};

struct LobbyCreateOptions {
  bool isPrivate = false;
  std::map<std::string, LobbyDataEntry> data;
};

}  // namespace openride::services

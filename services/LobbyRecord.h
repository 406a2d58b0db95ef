#pragma once
// A lobby as the store keeps it. Times are milliseconds since the Unix epoch.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace openride::services {

/// Who may read a data entry: everyone, players in the lobby, or the host alone.
enum class Visibility { Public, Member, Private };

struct DataEntry {
  std::string value;
  Visibility visibility = Visibility::Public;
  /// Query index slot ("none", "S1".."S5", "N1".."N5"); kept for the client, not searched.
  std::string index = "none";
};

struct LobbyRecord {
  std::string id;
  std::string name;
  int maxPlayers = 0;
  bool isPrivate = false;
  std::string hostId;
  std::int64_t createdMs = 0;
  std::int64_t lastHeartbeatMs = 0;
  /// Player ids in joining order; the host is first.
  std::vector<std::string> players;
  std::map<std::string, DataEntry> data;

  int availableSlots() const { return maxPlayers - static_cast<int>(players.size()); }
};

}  // namespace openride::services

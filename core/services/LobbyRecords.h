#pragma once
// A lobby as the game sees it: what the lobby service returns for create,
// join, get and query. Only the entries this player may see are in `data`.
#include <map>
#include <string>
#include <vector>

namespace openride::services {

/// Who may read a data entry: everyone (also in queries), players in the lobby, or the host alone.
enum class DataVisibility { Public, Member, Private };

struct LobbyDataEntry {
  std::string value;
  DataVisibility visibility = DataVisibility::Public;
  /// Query index slot: "none" (the game's own entries), or "S1".."S5", "N1".."N5".
  std::string index = "none";
};

struct LobbyPlayer {
  std::string id;
};

struct Lobby {
  std::string id;
  std::string name;
  int maxPlayers = 0;
  int availableSlots = 0;
  bool isPrivate = false;
  std::string hostId;
  std::string created;      // ISO-8601 UTC
  std::string lastUpdated;  // ISO-8601 UTC, the last heartbeat
  std::vector<LobbyPlayer> players;
  std::map<std::string, LobbyDataEntry> data;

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

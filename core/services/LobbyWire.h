#pragma once
// The lobby service's words, shared by the services server (which stores and
// answers in them) and the game's HTTP client (which asks in them). The
// bodies are JSON; times are ISO-8601 UTC text (core/services/IsoTime.h).
//
//   a lobby        {"id", "name", "maxPlayers", "availableSlots", "isPrivate",
//                   "hostId", "created", "lastUpdated",
//                   "players": [{"id"}...] (joining order, the host first),
//                   "data": {key: entry...}}
//   a data entry   {"value": text, "visibility": "public" | "member" | "private",
//                   "index": "none" | "S1".."S5" | "N1".."N5"}
//                  public entries are shown to everyone (also in queries),
//                  member entries to players in the lobby, private ones to the
//                  host alone; an entry a viewer may not see is left out.
//   create         {"name", "maxPlayers", "isPrivate", "data"}
//   query          {"count", "skip", "sampleResults",
//                   "filters": [{"field", "op", "value"}...],
//                   "order": [{"field", "asc"}...], "continuationToken"}
//                  a field is one of availableSlots, maxPlayers, name, created,
//                  lastUpdated; an op one of eq, ne, lt, le, gt, ge
//   a page         {"results": [lobby...], "continuationToken": text or null}
//
// The server stores a lobby's data as the same object of entries, so the words
// below are also the stored form: renaming one breaks saved lobbies as well as
// older clients.
#include <string>
#include <string_view>

#include "core/time/Result.h"

namespace openride::lobbywire {

// Keys of a lobby and of its data entries.
inline constexpr char kId[] = "id";
inline constexpr char kName[] = "name";
inline constexpr char kMaxPlayers[] = "maxPlayers";
inline constexpr char kAvailableSlots[] = "availableSlots";
inline constexpr char kIsPrivate[] = "isPrivate";
inline constexpr char kHostId[] = "hostId";
inline constexpr char kCreated[] = "created";
inline constexpr char kLastUpdated[] = "lastUpdated";
inline constexpr char kPlayers[] = "players";
inline constexpr char kData[] = "data";
inline constexpr char kValue[] = "value";
inline constexpr char kVisibility[] = "visibility";
inline constexpr char kIndex[] = "index";
/// The index slot of an entry that queries do not search: the game's own entries.
inline constexpr char kNoIndex[] = "none";

// Keys of a query and of its page.
inline constexpr char kCount[] = "count";
inline constexpr char kSkip[] = "skip";
inline constexpr char kSampleResults[] = "sampleResults";
inline constexpr char kFilters[] = "filters";
inline constexpr char kOrder[] = "order";
inline constexpr char kField[] = "field";
inline constexpr char kOp[] = "op";
inline constexpr char kAscending[] = "asc";
inline constexpr char kContinuationToken[] = "continuationToken";
inline constexpr char kResults[] = "results";

/// Who may read a data entry: everyone (also in queries), players in the lobby, or the host alone.
enum class Visibility { Public, Member, Private };

/// The lobby fields a query may filter and sort on.
enum class Field { AvailableSlots, MaxPlayers, Name, Created, LastUpdated };

enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };

inline std::string_view name(Visibility v) {
  switch (v) {
    case Visibility::Public: return "public";
    case Visibility::Member: return "member";
    case Visibility::Private: return "private";
  }
  return "public";
}

inline std::string_view name(Field field) {
  switch (field) {
    case Field::AvailableSlots: return kAvailableSlots;
    case Field::MaxPlayers: return kMaxPlayers;
    case Field::Name: return kName;
    case Field::Created: return kCreated;
    case Field::LastUpdated: return kLastUpdated;
  }
  return kCreated;
}

inline std::string_view name(Compare op) {
  switch (op) {
    case Compare::Eq: return "eq";
    case Compare::Ne: return "ne";
    case Compare::Lt: return "lt";
    case Compare::Le: return "le";
    case Compare::Gt: return "gt";
    case Compare::Ge: return "ge";
  }
  return "eq";
}

/// The enum value whose name is `text`, or `reason` as a "lobby" error.
template <class E, std::size_t N>
Result<E> byName(std::string_view text, const E (&values)[N], const std::string& reason) {
  for (E value : values)
    if (name(value) == text) return value;
  return Result<E>::failure("lobby", reason);
}

inline Result<Visibility> parseVisibility(std::string_view text) {
  static constexpr Visibility kAll[] = {Visibility::Public, Visibility::Member, Visibility::Private};
  return byName(text, kAll, "expected public, member or private");
}

inline Result<Field> parseField(std::string_view text) {
  static constexpr Field kAll[] = {Field::AvailableSlots, Field::MaxPlayers, Field::Name,
                                   Field::Created, Field::LastUpdated};
  return byName(text, kAll,
                "unknown lobby field \"" + std::string(text) +
                    "\" (use availableSlots, maxPlayers, name, created or lastUpdated)");
}

inline Result<Compare> parseCompare(std::string_view text) {
  static constexpr Compare kAll[] = {Compare::Eq, Compare::Ne, Compare::Lt,
                                     Compare::Le, Compare::Gt, Compare::Ge};
  return byName(text, kAll, "expected eq, ne, lt, le, gt or ge");
}

/// An entry's index slot as given, when it is one the service knows.
inline Result<std::string> parseIndex(std::string_view text) {
  const bool slot = text.size() == 2 && (text[0] == 'S' || text[0] == 'N') && text[1] >= '1' &&
                    text[1] <= '5';
  if (text == kNoIndex || slot) return std::string(text);
  return Result<std::string>::failure("lobby", "expected none, S1 to S5 or N1 to N5");
}

/// Whether a viewer sees an entry of this visibility (the host is also a member).
constexpr bool visibleTo(Visibility v, bool isMember, bool isHost) {
  return v == Visibility::Public || (v == Visibility::Member && (isMember || isHost)) || isHost;
}

}  // namespace openride::lobbywire

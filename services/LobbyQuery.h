#pragma once
// A parsed lobby query: only known fields and operators get this far, so a
// store can map each to its own column without reading outside text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/services/LobbyWire.h"

namespace openride::services {

/// Numbers for the counts and times (milliseconds), text for the name.
using FieldValue = std::variant<std::int64_t, std::string>;

struct LobbyFilter {
  lobbywire::Field field;
  lobbywire::Compare op;
  FieldValue value;
};

struct LobbyOrder {
  lobbywire::Field field;
  bool ascending = true;
};

/// The sort key of the last lobby of a page: the next page starts after it, so
/// lobbies created while a player pages do not shift or repeat rows.
struct LobbyCursor {
  std::vector<FieldValue> values;  // one per order entry
  std::string lastId;
};

struct LobbyQuery {
  int count = 10;
  int skip = 0;
  bool sampleResults = false;
  std::vector<LobbyFilter> filters;
  std::vector<LobbyOrder> order;
  std::optional<LobbyCursor> after;
};

}  // namespace openride::services

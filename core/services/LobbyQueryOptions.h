#pragma once
// What a lobby query asks for and the page it gets back. Values are text, as
// the lobby browser writes them ("-1"); times are ISO-8601 UTC text.
#include <optional>
#include <string>
#include <vector>

#include "core/services/LobbyRecords.h"

namespace openride::services {

struct LobbyQueryFilter {
  lobbywire::Field field = lobbywire::Field::AvailableSlots;
  std::string value;
  lobbywire::Compare op = lobbywire::Compare::Eq;
};

struct LobbyQueryOrder {
  bool ascending = true;
  lobbywire::Field field = lobbywire::Field::Created;
};

struct LobbyQueryOptions {
  std::optional<int> count;  // the service's default is 10
  std::optional<int> skip;
  bool sampleResults = false;
  std::vector<LobbyQueryFilter> filters;
  std::vector<LobbyQueryOrder> order;
  /// From the previous page; empty for the first page.
  std::string continuationToken;
};

struct LobbyQueryPage {
  std::vector<Lobby> results;
  /// Empty when this was the last page.
  std::string continuationToken;
};

}  // namespace openride::services

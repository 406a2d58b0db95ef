#pragma once
// Turning a spawned object's replicated variables into value entries and
// back: what a spawn carries, and applying what a peer sent with its bounds
// and write permissions checked (a tick's changes are ValueBatcher's).
#include <cstdint>
#include <vector>

#include "core/net/NetMessage.h"
#include "core/time/Result.h"

namespace openride::net {

class NetObject;

class ObjectReplication {
 public:
  /// Every variable `reader` may read, for a spawn.
  static std::vector<ValueEntry> currentValues(NetObject& object, std::uint64_t reader);

  /// Applies entries from `sender`. With `checkWriter`, writes the sender may
  /// not make are refused and logged; with `notify`, change handlers run.
  /// Gives the accepted entries, re-encoded from the applied values for
  /// relaying, or why the entries are malformed (entries before the bad one
  /// stay applied).
  static Result<std::vector<ValueEntry>> apply(NetObject& object, const std::vector<ValueEntry>& values, std::uint64_t sender,
                       bool checkWriter, bool notify);
};

}  // namespace openride::net

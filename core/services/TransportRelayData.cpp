/*
 * Copies relay settings field by field in both directions; only the allocation id changes form, so
 * only its format or length can be rejected.
 */
#include "core/services/TransportRelayData.h"

#include <algorithm>

#include "core/services/RelayWire.h"

namespace openride::services {

net::RelayServerData toTransportData(const RelayConnectionData& data) {
  net::RelayServerData d;
  d.host = data.host;
  d.port = data.port;
  // Text that does not parse leaves the id bytes unassigned, while the other fields are still
  // copied.
  if (auto id = relaywire::parseAllocationId(data.allocationId)) d.allocationId.assign(id->begin(), id->end());
  d.key = data.key;
  d.isHost = data.isHost;
  d.connectionType = data.connectionType;
  return d;
}

bool fromTransportData(const net::RelayServerData& data, RelayConnectionData& out) {
  relaywire::AllocationId id{};
  // Tested before any write, so `out` is untouched on false.
  if (data.allocationId.size() != id.size()) return false;
  std::copy(data.allocationId.begin(), data.allocationId.end(), id.begin());
  out.host = data.host;
  out.port = data.port;
  out.allocationId = relaywire::formatAllocationId(id);
  out.key = data.key;
  out.isHost = data.isHost;
  out.connectionType = data.connectionType;
  return true;
}

}  // namespace openride::services

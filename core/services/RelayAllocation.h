#pragma once
// A relay allocation: the host's own (from createAllocation) or a client's
// (from joinAllocation, pointing at the host's).
#include <cstdint>
#include <string>
#include <vector>

#include "core/services/RelayConnectionData.h"

namespace openride::services {

struct RelayAllocation {
  std::string allocationId;        // 128-bit identifier, 8-4-4-4-12 hex form
  std::string relayHost;
  std::uint16_t relayPort = 0;
  std::vector<std::uint8_t> key;   // raw bytes; proves the binding at the relay
  std::string hostAllocationId;    // empty for the host's own allocation

  bool isHost() const { return hostAllocationId.empty(); }
};

/// What the transport needs to reach the relay for this allocation.
inline RelayConnectionData connectionDataFor(const RelayAllocation& allocation,
                                             const std::string& connectionType) {
  RelayConnectionData data;
  data.host = allocation.relayHost;
  data.port = allocation.relayPort;
  data.allocationId = allocation.allocationId;
  data.key = allocation.key;
  data.connectionType = connectionType;
  data.isHost = allocation.isHost();
  return data;
}

}  // namespace openride::services

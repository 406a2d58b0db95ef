#pragma once
// A relay allocation as the store keeps it. A host allocation owns a join code;
// every join through that code makes a client allocation pointing back at it.
#include <cstdint>
#include <string>
#include <vector>

namespace openride::services {

struct AllocationRecord {
  std::string id;                  // 128-bit identifier, 8-4-4-4-12 hex form
  std::string hostAllocationId;    // empty for a host allocation
  std::string ownerId;             // the player who created or joined it
  std::vector<std::uint8_t> key;   // 32 random bytes; proves a datagram binding
  std::string joinCode;            // host allocations only
  int maxConnections = 0;          // clients the host accepts (host allocations)
  std::int64_t createdMs = 0;
  std::int64_t activeUntilMs = 0;  // freed after this unless the relay extends it
  std::string relayHost;           // the relay instance players of this room send to
  std::uint16_t relayPort = 0;

  bool isHost() const { return hostAllocationId.empty(); }
};

}  // namespace openride::services

#pragma once
// What the transport needs to reach its peers through the relay: built from a
// host's allocation or a client's join allocation.
#include <cstdint>
#include <string>
#include <vector>

namespace openride::services {

struct RelayConnectionData {
  std::string host;                // relay address (IPv4 text)
  std::uint16_t port = 0;          // relay UDP port
  std::string allocationId;        // 8-4-4-4-12 hex form
  std::vector<std::uint8_t> key;   // the allocation's key (raw bytes), proves the binding
  std::string connectionType = "dtls";  // "dtls": the game's traffic is encrypted end to end
  bool isHost = false;             // host (connection 0) or client
};

}  // namespace openride::services

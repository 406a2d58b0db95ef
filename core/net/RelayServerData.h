#pragma once
// What the transport needs to reach its peers through the relay, built from a
// host's relay allocation or a client's join allocation plus the connection
// type. The services client fills it from its own allocation records.
#include <cstdint>
#include <string>
#include <vector>

namespace openride::net {

struct RelayServerData {
  std::string host;                            // relay address
  std::uint16_t port = 0;                      // relay UDP port
  std::vector<std::uint8_t> allocationId;      // the allocation's 16-byte identifier
  std::vector<std::uint8_t> key;               // the allocation's key: proves the binding to the relay
  std::vector<std::uint8_t> connectionData;    // the allocation's connection data, as the relay gave it
  std::vector<std::uint8_t> hostConnectionData;  // client only: the host's connection data
  bool isHost = false;                         // built from the host's allocation
  std::string connectionType = "dtls";         // "dtls": every datagram encrypted and authenticated
};

}  // namespace openride::net

#include "core/services/TransportRelayData.h"

#include <cstdio>

namespace openride::services {

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

net::RelayServerData toTransportData(const RelayConnectionData& data) {
  net::RelayServerData d;
  d.host = data.host;
  d.port = data.port;
  for (std::size_t i = 0; i + 1 < data.allocationId.size();) {
    if (data.allocationId[i] == '-') {
      ++i;
      continue;
    }
    int hi = hexValue(data.allocationId[i]), lo = hexValue(data.allocationId[i + 1]);
    if (hi < 0 || lo < 0) break;
    d.allocationId.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    i += 2;
  }
  d.key = data.key;
  d.isHost = data.isHost;
  d.connectionType = data.connectionType;
  return d;
}

bool fromTransportData(const net::RelayServerData& data, RelayConnectionData& out) {
  if (data.allocationId.size() != 16) return false;
  out.host = data.host;
  out.port = data.port;
  out.allocationId.clear();
  char hex[3];
  for (std::size_t i = 0; i < data.allocationId.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.allocationId += '-';
    std::snprintf(hex, sizeof hex, "%02x", data.allocationId[i]);
    out.allocationId += hex;
  }
  out.key = data.key;
  out.isHost = data.isHost;
  out.connectionType = data.connectionType;
  return true;
}

}  // namespace openride::services

#pragma once
// The services' relay record and the network transport's are the same facts
// in two forms (allocation id as text or as bytes); these convert between them.
#include "core/net/RelayServerData.h"
#include "core/services/RelayConnectionData.h"

namespace openride::services {

net::RelayServerData toTransportData(const RelayConnectionData& data);
/// False when the allocation id bytes are not 16 long.
bool fromTransportData(const net::RelayServerData& data, RelayConnectionData& out);

}  // namespace openride::services

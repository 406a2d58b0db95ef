/*
 * Obtains relay allocations and join codes with the player's token. The host creates an
 * allocation, then asks for a join code by its allocationId; another player passes that code to
 * joinAllocation.
 */
#include "core/services/RelayClient.h"

#include "core/services/SignedInCall.h"

namespace openride::services {

Task<RelayAllocation> RelayClient::createAllocation(int maxConnections) {
  return signedInCall<RelayAllocation>(
      signIn_, [=, this](const std::string& token, BackendReply<RelayAllocation> reply) {
        // maxConnections is passed on as given, with no range check here.
        backend_.createAllocation(token, maxConnections, std::move(reply));
      });
}

Task<std::string> RelayClient::getJoinCode(const std::string& allocationId) {
  return signedInCall<std::string>(
      signIn_, [=, this](const std::string& token, BackendReply<std::string> reply) {
        backend_.joinCode(token, allocationId, std::move(reply));
      });
}

Task<RelayAllocation> RelayClient::joinAllocation(const std::string& joinCode) {
  // The code is copied into the lambda, so the caller's string may go away.
  return signedInCall<RelayAllocation>(
      signIn_, [=, this](const std::string& token, BackendReply<RelayAllocation> reply) {
        backend_.joinAllocation(token, joinCode, std::move(reply));
      });
}

}  // namespace openride::services

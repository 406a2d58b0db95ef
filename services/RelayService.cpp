/*
 * Creates relay allocations, hands out their join codes and lets other players join with them. A
 * host first creates an allocation and then asks for its join code separately, since the create
 * answer does not carry it; another player trades that code for a client allocation with an id and
 * key of its own. The calls meet in the shared store. Their checks come before the insert, so a
 * refused call stores nothing.
 */
#include "services/RelayService.h"

#include <cctype>

#include "services/ApiError.h"
#include "services/JsonFields.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"

namespace openride::services {

RelayService::RelayService(AllocationStore& store, const ServiceSettings& settings,
                           RelayAddress address)
    : store_(store),
      settings_(settings),
      address_(std::move(address)),
      failuresByPlayer_(settings.joinFailuresPerPlayer, settings.joinFailureWindowSeconds) {}

nlohmann::json RelayService::allocationJson(const AllocationRecord& record) const {
  // Records from before relays ran apart carry no relay: they are this server's.
  const bool placed = !record.relayHost.empty();
  // Host and port switch together on `placed`, so a stored host is never paired with this server's
  // port.
  nlohmann::json out = {{"allocationId", record.id},
                        {"relay", {{"host", placed ? record.relayHost : address_.host},
                                   {"port", placed ? record.relayPort : address_.port}}},
                        {"key", toBase64(record.key)}};
  if (!record.isHost()) out["hostAllocationId"] = record.hostAllocationId;
  return out;
}

nlohmann::json RelayService::createAllocation(const std::string& playerId,
                                              const nlohmann::json& body) {
  if (!optionalField(body, "maxConnections", ErrorKind::Relay))
    badRequest(ErrorKind::Relay, "maxConnections: required");
  AllocationRecord record;
  record.maxConnections = static_cast<int>(integerField(
      body, "maxConnections", ErrorKind::Relay, 0, 1, settings_.maxConnectionsLimit));
  record.id = randomUuid();
  record.ownerId = playerId;
  record.key = randomBytes(32);
  // Without a registry the relay fields stay unset, and allocationJson() fills in this server's
  // own address.
  if (registry_) {
    auto relay = registry_->placeAllocation();
    if (!relay) throw ApiError(503, ErrorKind::Relay, "no relay is up: try again shortly");
    record.relayHost = relay->host;
    record.relayPort = relay->port;
  }
  record.createdMs = nowMs();
  // Until the host's first datagram, the allocation gets one timeout to show up.
  record.activeUntilMs = record.createdMs + secondsToMs(settings_.relayTimeoutSeconds);
  // Codes are random; a clash with a live code is rare and simply drawn again.
  for (int attempt = 0;; ++attempt) {
    record.joinCode = randomJoinCode(settings_.joinCodeLength);
    if (!store_.findByJoinCode(record.joinCode, 0)) break;
    // `attempt` counts from 0, so the tenth clash in a row gives up.
    if (attempt > 8) throw ApiError(503, ErrorKind::Relay, "no free join code, try again");
  }
  store_.insertAllocation(record);
  return allocationJson(record);
}

nlohmann::json RelayService::joinCode(const std::string& playerId,
                                      const std::string& allocationId) {
  auto record = store_.findAllocation(allocationId, nowMs());
  // A client's allocation gets the same 404 as an unknown id: join() gives it no join code to
  // read.
  if (!record || !record->isHost())
    throw ApiError(404, ErrorKind::Relay, "allocation not found (it may have expired)");
  if (record->ownerId != playerId)
    throw ApiError(403, ErrorKind::Relay, "only the allocation's host may read its join code");
  return {{"joinCode", record->joinCode}};
}

nlohmann::json RelayService::join(const std::string& playerId, const nlohmann::json& body) {
  const std::string& playerKey = playerId;
  // Only failures are recorded, so correct codes never use up the allowance. Testing before the
  // lookup means a player over the limit learns nothing about the code.
  if (!failuresByPlayer_.allows(playerKey))
    throw ApiError(429, ErrorKind::Relay, "too many wrong join codes: wait a minute and retry");
  std::string code = stringField(body, "joinCode", ErrorKind::Relay);
  // People type codes: accept lower case and stray spaces.
  std::string normalised;
  for (char c : code)
    if (c != ' ' && c != '-') normalised.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  std::optional<AllocationRecord> host;
  // A code of the wrong length skips the store but still counts as a failure. With a length of 6,
  // "ab2-c3d" becomes "AB2C3D" and is looked up.
  if (normalised.size() == settings_.joinCodeLength) host = store_.findByJoinCode(normalised, nowMs());
  if (!host) {
    failuresByPlayer_.record(playerKey);
    throw ApiError(404, ErrorKind::Relay, "no relay allocation has this join code");
  }
  AllocationRecord client;
  client.id = randomUuid();
  client.hostAllocationId = host->id;
  client.ownerId = playerId;
  client.key = randomBytes(32);
  client.createdMs = nowMs();
  // The client starts with the host's current deadline, not a fresh timeout of its own.
  client.activeUntilMs = host->activeUntilMs;
  // Host and clients meet on one relay.
  client.relayHost = host->relayHost;
  client.relayPort = host->relayPort;
  store_.insertAllocation(client);
  return allocationJson(client);
}

}  // namespace openride::services

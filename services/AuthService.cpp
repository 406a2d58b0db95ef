#include "services/AuthService.h"

#include "services/ApiError.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"

namespace openride::services {

nlohmann::json AuthService::signInAnonymously() {
  const std::string playerId = randomHexId(16);
  Bytes raw = randomBytes(32);
  std::string token = toBase64(raw);
  store_.addPlayer(playerId, hashToken(token), nowMs());
  return {{"playerId", playerId}, {"token", token}};
}

std::string AuthService::authenticate(const std::string& header) {
  const std::string prefix = "Bearer ";
  if (header.empty())
    throw ApiError(401, ErrorKind::Auth, "sign in first: missing Authorization header");
  if (header.compare(0, prefix.size(), prefix) != 0 || header.size() == prefix.size())
    throw ApiError(401, ErrorKind::Auth, "Authorization header must be \"Bearer TOKEN\"");
  auto player = store_.playerForToken(hashToken(header.substr(prefix.size())));
  if (!player) throw ApiError(401, ErrorKind::Auth, "unknown or expired token: sign in again");
  return *player;
}

}  // namespace openride::services

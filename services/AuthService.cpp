/*
 * Issues bearer tokens and later turns them back into player ids. Sign-in hands the raw token out
 * once and stores its hash; authentication hashes what the client sends and looks that up.
 */
#include "services/AuthService.h"

#include "services/ApiError.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"

namespace openride::services {

AuthService::AuthService(AuthStore& store, const ServiceSettings& settings)
    : store_(store),
      settings_(settings),
      signInsByAddress_(settings.signInsPerAddress, settings.rateWindowSeconds) {}

nlohmann::json AuthService::signInAnonymously(const std::string& remoteAddress) {
  // Taken before anything is generated or stored, so a refused address adds no player.
  if (!signInsByAddress_.take(remoteAddress))
    throw ApiError(429, ErrorKind::Auth, "too many sign-ins from this address: wait a minute and retry");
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
  // The match is case-sensitive, and a bare "Bearer " with nothing after it is refused too.
  if (header.compare(0, prefix.size(), prefix) != 0 || header.size() == prefix.size())
    throw ApiError(401, ErrorKind::Auth, "Authorization header must be \"Bearer TOKEN\"");
  auto holder = store_.playerForToken(hashToken(header.substr(prefix.size())));
  if (!holder) throw ApiError(401, ErrorKind::Auth, "unknown or expired token: sign in again");
  // Age counts from sign-in and use does not extend it; a token exactly one lifetime old still
  // passes.
  if (nowMs() - holder->signedInMs > secondsToMs(settings_.tokenLifetimeSeconds))
    throw ApiError(401, ErrorKind::Auth, "token expired: sign in again", "token_expired");
  return holder->playerId;
}

}  // namespace openride::services

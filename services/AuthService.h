#pragma once
// Anonymous sign-in: a player id and a bearer token. Only the token's hash is
// stored, so a copy of the database does not let anyone act as a player. A
// token ends a lifetime after its sign-in; the client signs in again when
// told so (401 with code "token_expired").
#include <string>

#include <nlohmann/json.hpp>

#include "services/RateLimiter.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"

namespace openride::services {

class AuthService {
 public:
  AuthService(AuthStore& store, const ServiceSettings& settings);

  /// {"playerId", "token"} of a new player; a 429 past the sign-ins allowed to `remoteAddress`.
  nlohmann::json signInAnonymously(const std::string& remoteAddress);
  /// The player of an "Authorization: Bearer TOKEN" header; a 401 otherwise.
  std::string authenticate(const std::string& authorizationHeader);
  /// Counts sign-ins per address with the rest of the fleet.
  void shareRates(SharedRates& rates) { signInsByAddress_.share(rates, "sign-in"); }

 private:
  AuthStore& store_;
  const ServiceSettings& settings_;
  RateLimiter signInsByAddress_;
};

}  // namespace openride::services

#pragma once
// Anonymous sign-in: a player id and a bearer token. Only the token's hash is
// stored, so a copy of the database does not let anyone act as a player.
#include <string>

#include <nlohmann/json.hpp>

#include "services/ServiceStore.h"

namespace openride::services {

class AuthService {
 public:
  explicit AuthService(AuthStore& store) : store_(store) {}

  /// {"playerId", "token"} of a new player.
  nlohmann::json signInAnonymously();
  /// The player of an "Authorization: Bearer TOKEN" header; a 401 otherwise.
  std::string authenticate(const std::string& authorizationHeader);

 private:
  AuthStore& store_;
};

}  // namespace openride::services

#pragma once
// Anonymous sign-in: who this player is to the services. The token lives only
// in memory; a new run of the game signs in again as a new player.
#include <string>

#include "core/services/ServicesBackend.h"
#include "core/time/Task.h"

namespace openride::services {

class SignInClient {
 public:
  explicit SignInClient(ServicesBackend& backend) : backend_(backend) {}

  bool isSignedIn() const { return !token_.empty(); }
  /// Empty until signed in.
  const std::string& playerId() const { return playerId_; }
  /// Fails with kind "auth" and the service's message.
  Task<Done> signInAnonymously();

  /// For the lobby and relay clients; never log it.
  const std::string& token() const { return token_; }

 private:
  ServicesBackend& backend_;
  std::string playerId_;
  std::string token_;
};

}  // namespace openride::services

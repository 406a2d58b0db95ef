#include "core/services/SignInClient.h"

namespace openride::services {

Task<Done> SignInClient::signInAnonymously() {
  TaskSource<SignInGrant> granted;
  TaskSource<Done> done;
  // The grant is stored from the main thread, where the rest of the game reads it.
  granted.task().then([this, done](const Result<SignInGrant>& grant) mutable {
    if (!grant) {
      done.fail(grant.error());
      return;
    }
    playerId_ = grant.value().playerId;
    token_ = grant.value().token;
    done.complete(Done{});
  });
  backend_.signInAnonymously(
      [granted](Result<SignInGrant> grant) mutable { granted.deliver(std::move(grant)); });
  return done.task();
}

}  // namespace openride::services

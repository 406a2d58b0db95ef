/*
 * Asks the backend whether it can be reached and turns the answer into a task and the initialised
 * flag.
 */
#include "core/services/CloudServices.h"

namespace openride::services {

Task<Done> CloudServices::initialise() {
  TaskSource<Done> reached;
  TaskSource<Done> done;
  reached.task().then([this, done](const Result<Done>& result) mutable {
    if (!result) {
      done.fail(Error{"services", result.error().message, result.error().status});
      return;
    }
    // Set before completing, so continuations of the returned task already see it.
    initialised_ = true;
    done.complete(Done{});
  });
  backend_.checkReachable([reached](Result<Done> result) mutable { reached.deliver(std::move(result)); });
  return done.task();
}

}  // namespace openride::services

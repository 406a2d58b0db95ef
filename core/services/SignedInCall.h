#pragma once
// Runs a backend call as the signed-in player and hands its answer back as a
// Task completed on the main thread. Not signed in: an "auth" failure at once.
// When the services no longer take the token (401: it expired, or the
// services forgot it), the player signs in again once and the call is retried
// with the new token; a second refusal is the caller's.
#include <string>
#include <utility>

#include "core/services/SignInClient.h"

namespace openride::services {

/// `call(token, reply)` may run twice, the second time after the first has
/// answered, so it must own what it captures.
template <class T, class Call>
Task<T> signedInCall(SignInClient& signIn, Call call) {
  if (!signIn.isSignedIn())
    return Task<T>::ready(Result<T>::failure("auth", "not signed in: sign in first"));
  TaskSource<T> answer;
  TaskSource<T> first;
  const std::string usedToken = signIn.token();
  first.task().then([&signIn, call, answer, usedToken](const Result<T>& result) mutable {
    if (result.ok() || result.error().status != 401) {
      answer.deliver(result);
      return;
    }
    auto retry = [&signIn, call, answer]() mutable {
      call(signIn.token(), [answer](Result<T> again) mutable { answer.deliver(std::move(again)); });
    };
    // Another call may have signed in again meanwhile: its token is the one to use.
    if (signIn.token() != usedToken) return retry();
    signIn.signInAnonymously().then([answer, retry](const Result<Done>& signedIn) mutable {
      if (!signedIn.ok()) return answer.deliver(Result<T>(signedIn.error()));
      retry();
    });
  });
  call(usedToken, [first](Result<T> result) mutable { first.deliver(std::move(result)); });
  return answer.task();
}

}  // namespace openride::services

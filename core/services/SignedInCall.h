#pragma once
// Runs a backend call as the signed-in player and hands its answer back as a
// Task completed on the main thread. Not signed in: an "auth" failure at once.
#include <utility>

#include "core/services/SignInClient.h"

namespace openride::services {

template <class T, class Call>
Task<T> signedInCall(const SignInClient& signIn, Call&& call) {
  if (!signIn.isSignedIn())
    return Task<T>::ready(Result<T>::failure("auth", "not signed in: sign in first"));
  TaskSource<T> source;
  Task<T> task = source.task();
  std::forward<Call>(call)(signIn.token(),
                           [source](Result<T> result) mutable { source.deliver(std::move(result)); });
  return task;
}

}  // namespace openride::services

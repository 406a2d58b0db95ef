#pragma once
// A value or an error with its message: what every fallible call in core/ and
// platform/ gives back, asynchronous service and web calls included. No
// exception crosses a component boundary, and no call answers a failure with
// a bare false: the message says where it went wrong and why.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace openride {

struct Error {
  /// Which service failed: "lobby", "relay", "auth", "web", "net", ... (empty when unknown).
  std::string kind;
  /// The service's own message, for the log.
  std::string message;
  /// HTTP-like status when the failure came from a service reply, else 0.
  int status = 0;

  /// The same error with `where` (a file, an object path, an address) in front
  /// of its message: "content/scenes/X.json: " + message.
  Error at(std::string_view where) const {
    return Error{kind, std::string(where) + ": " + message, status};
  }
};

/// Stands for "no value" in Result<Done> and Task<Done>.
struct Done {};

template <class T>
class Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  /// From anything the value can be made of (a derived type's unique_ptr, a text literal).
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> && std::is_constructible_v<T, U &&>)
  Result(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}
  static Result failure(std::string kind, std::string message, int status = 0) {
    return Result(Error{std::move(kind), std::move(message), status});
  }
  /// The value-less success of a Result<Done>.
  static Result success()
    requires std::is_same_v<T, Done>
  {
    return Result(Done{});
  }

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(data_); }
  T& value() { return std::get<0>(data_); }
  const Error& error() const { return std::get<1>(data_); }
  /// The value, or `fallback` when the call failed (for callers that carry on either way).
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
  /// The failure's message, empty on success: what a log line or a test shows.
  std::string message() const { return ok() ? std::string() : error().message; }

 private:
  std::variant<T, Error> data_;
};

}  // namespace openride

#pragma once
// A value or an error with its message: what asynchronous service and web
// calls give back. No exception crosses a component boundary.
#include <optional>
#include <string>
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
};

/// Stands for "no value" in Result<Done> and Task<Done>.
struct Done {};

template <class T>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}
  Result(Error error) : data_(std::move(error)) {}
  static Result failure(std::string kind, std::string message, int status = 0) {
    return Result(Error{std::move(kind), std::move(message), status});
  }

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(data_); }
  T& value() { return std::get<0>(data_); }
  const Error& error() const { return std::get<1>(data_); }

 private:
  std::variant<T, Error> data_;
};

}  // namespace openride

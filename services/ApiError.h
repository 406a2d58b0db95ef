#pragma once
// The one failure type of the server's handlers. It reaches the player as
// {"error": {"kind", "message", "code"?}} with `status`, so the message must say what
// to change ("name: at most 64 bytes"), and it never carries a secret.
#include <stdexcept>
#include <string>

namespace openride::services {

enum class ErrorKind { Lobby, Relay, Auth, Operator, Adverts };

inline const char* errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Lobby: return "lobby";
    case ErrorKind::Relay: return "relay";
    case ErrorKind::Auth: return "auth";
    case ErrorKind::Operator: return "operator";
    case ErrorKind::Adverts: return "adverts";
  }
  return "lobby";
}

class ApiError : public std::runtime_error {
 public:
  /// `code`, when given, is a stable word a client may act on ("token_expired").
  ApiError(int status, ErrorKind kind, const std::string& message, std::string code = {})
      : std::runtime_error(message), status_(status), kind_(kind), code_(std::move(code)) {}
  int status() const { return status_; }
  ErrorKind kind() const { return kind_; }
  const std::string& code() const { return code_; }

 private:
  int status_;
  ErrorKind kind_;
  std::string code_;
};

}  // namespace openride::services

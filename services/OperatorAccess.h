#pragma once
// Who may use the operator's console: a script with the operator key, or a
// browser with a session opened by that key. Only the key's hash is kept, and
// it is compared in constant time; sessions live on the server, keyed by the
// hash of a random id the browser holds in an HTTP-only cookie, and each
// carries a token the page must send back on every change it asks for.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "services/RateLimiter.h"
#include "services/Secrets.h"

namespace openride::services {

struct ConsoleSession {
  /// Goes to the browser as the cookie; the server keeps only its hash.
  std::string id;
  /// Goes to the page, which sends it back as a header on POST and DELETE.
  std::string csrfToken;
};

class OperatorAccess {
 public:
  /// A session ends this long after its login, or after this long unused (seconds).
  static constexpr double kSessionLifetimeSeconds = 12 * 3600.0;
  static constexpr double kSessionIdleSeconds = 3600.0;
  /// Sessions kept at once; a new one past it ends the least recently used.
  static constexpr std::size_t kMostSessions = 64;
  /// Wrong keys one address may try per minute.
  static constexpr int kWrongKeysPerMinute = 10;

  /// `key` is forgotten once hashed; the caller wipes its own copy.
  explicit OperatorAccess(std::string_view key);

  /// False (and counted against `remoteAddress`) for a wrong key; a 429 once
  /// the address has tried too many.
  bool checkKey(std::string_view candidate, const std::string& remoteAddress);
  ConsoleSession openSession();
  /// The session's CSRF token while `sessionId` is live; using it keeps it alive.
  std::optional<std::string> sessionToken(std::string_view sessionId);
  void closeSession(std::string_view sessionId);

 private:
  struct Entry {
    std::string csrfToken;
    std::int64_t openedMs = 0;
    std::int64_t usedMs = 0;
  };
  void forgetEndedLocked(std::int64_t now);

  Bytes keyHash_;
  RateLimiter wrongKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;  // by hex of the id's hash
};

}  // namespace openride::services

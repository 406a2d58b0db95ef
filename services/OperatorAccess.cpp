/*
 * Lets a caller in by operator key or by session id: mutex_ guards the session map, while the key
 * check relies on its own rate limiter. openSession checks no key itself, so checkKey has to
 * succeed first. Sessions are stored under a hash of their id, and an open or a lookup first drops
 * those past their time.
 */
#include "services/OperatorAccess.h"

#include "services/ApiError.h"
#include "services/ServiceClock.h"

namespace openride::services {
namespace {

std::string sessionKey(std::string_view sessionId) { return toHex(hashToken(sessionId)); }

}  // namespace

OperatorAccess::OperatorAccess(std::string_view key)
    : keyHash_(hashToken(key)), wrongKeys_(kWrongKeysPerMinute, 60.0) {}

bool OperatorAccess::checkKey(std::string_view candidate, const std::string& remoteAddress) {
  // The limit is tested before the key, so an address over it gets the 429 even with the right
  // key.
  if (!wrongKeys_.allows(remoteAddress))
    throw ApiError(429, ErrorKind::Operator, "too many wrong operator keys: wait a minute");
  // Hashing first gives both sides one length, so the comparison's time says
  // nothing about the key.
  const Bytes hash = hashToken(candidate);
  if (equalSecrets(hash.data(), keyHash_.data(), hash.size())) return true;
  wrongKeys_.record(remoteAddress);
  return false;
}

ConsoleSession OperatorAccess::openSession() {
  ConsoleSession session{randomHexId(32), randomHexId(32)};
  const std::int64_t now = nowMs();
  std::lock_guard lock(mutex_);
  // Ended sessions go first, so they neither fill the 64 places nor cost a live session its own.
  forgetEndedLocked(now);
  if (sessions_.size() >= kMostSessions) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.usedMs < oldest->second.usedMs) oldest = it;
    sessions_.erase(oldest);
  }
  sessions_[sessionKey(session.id)] = {session.csrfToken, now, now};
  return session;
}

std::optional<std::string> OperatorAccess::sessionToken(std::string_view sessionId) {
  if (sessionId.empty()) return std::nullopt;
  const std::int64_t now = nowMs();
  std::lock_guard lock(mutex_);
  forgetEndedLocked(now);
  auto it = sessions_.find(sessionKey(sessionId));
  if (it == sessions_.end()) return std::nullopt;
  it->second.usedMs = now;
  return it->second.csrfToken;
}

void OperatorAccess::closeSession(std::string_view sessionId) {
  std::lock_guard lock(mutex_);
  sessions_.erase(sessionKey(sessionId));
}

// The caller must hold mutex_. Within its lifetime, a session last used exactly 3600 s ago still
// stands; one millisecond later it is erased.
void OperatorAccess::forgetEndedLocked(std::int64_t now) {
  const std::int64_t lifetime = secondsToMs(kSessionLifetimeSeconds);
  const std::int64_t idle = secondsToMs(kSessionIdleSeconds);
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = now - it->second.openedMs > lifetime || now - it->second.usedMs > idle
             ? sessions_.erase(it)
             : std::next(it);
}

}  // namespace openride::services

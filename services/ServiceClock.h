#pragma once
#include <chrono>
#include <cstdint>

namespace openride::services {

/// Wall-clock milliseconds since the Unix epoch: stored times must mean the
/// same thing to every server instance sharing a store.
inline std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

inline std::int64_t secondsToMs(double seconds) {
  return static_cast<std::int64_t>(seconds * 1000.0);
}

}  // namespace openride::services

#pragma once
// The relay's traffic, second by second, for the operator's console: the
// relay thread counts what it forwards and closes each second with its live
// allocations and bound peers; any thread reads the last few minutes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace openride::services {

struct RelaySecond {
  /// The second's start, milliseconds since the Unix epoch.
  std::int64_t secondMs = 0;
  /// Datagrams and their bytes forwarded to peers in that second.
  std::int64_t datagrams = 0;
  std::int64_t bytes = 0;
  /// Live allocations and bound peers (hosts and clients) at its end.
  int allocations = 0;
  int boundPeers = 0;
};

class RelayMeter {
 public:
  /// Keeps the last `seconds` seconds (five minutes by default).
  explicit RelayMeter(std::size_t seconds = 300) : capacity_(seconds) {}

  /// Relay thread only: one datagram of `bytes` forwarded.
  void countForwarded(std::size_t bytes) {
    ++pendingDatagrams_;
    pendingBytes_ += static_cast<std::int64_t>(bytes);
  }
  /// Relay thread only: closes every whole second before `nowMs`; seconds
  /// without a call (a quiet relay still calls often) are kept as empty ones.
  void tick(std::int64_t nowMs, int allocations, int boundPeers);

  /// Oldest first; the second under way is not among them.
  std::vector<RelaySecond> seconds() const;

 private:
  std::size_t capacity_;
  std::int64_t openSecond_ = -1;  // seconds since the epoch; -1 before the first tick
  std::int64_t pendingDatagrams_ = 0;
  std::int64_t pendingBytes_ = 0;
  mutable std::mutex mutex_;
  std::deque<RelaySecond> closed_;
};

}  // namespace openride::services

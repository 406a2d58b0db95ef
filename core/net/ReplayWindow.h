#pragma once
// Refuses datagrams whose counter was already seen or is too far behind the
// newest one. check() before authenticating and mark() only after, so a forged
// datagram with a huge counter cannot push the window past real traffic.
#include <cstdint>

namespace openride::net {

class ReplayWindow {
 public:
  /// How many counters behind the newest are still accepted (out-of-order UDP).
  static constexpr std::uint64_t kWidth = 64;

  /// True when `counter` is new and not too old. Counter 0 is never valid.
  bool check(std::uint64_t counter) const;
  void mark(std::uint64_t counter);
  std::uint64_t newest() const { return newest_; }

 private:
  std::uint64_t newest_ = 0;
  std::uint64_t seen_ = 0;  // bit i: newest_ - i was seen
};

}  // namespace openride::net

#include "services/RelayMeter.h"

#include <algorithm>

namespace openride::services {

void RelayMeter::tick(std::int64_t nowMs, int allocations, int boundPeers) {
  const std::int64_t second = nowMs / 1000;
  if (openSecond_ < 0) openSecond_ = second;
  if (second <= openSecond_) return;
  std::lock_guard lock(mutex_);
  closed_.push_back({openSecond_ * 1000, pendingDatagrams_, pendingBytes_, allocations, boundPeers});
  // A stalled thread's missing seconds had no traffic counted; at most a
  // ring's worth is filled in.
  const std::int64_t gap =
      std::min<std::int64_t>(second - openSecond_ - 1, static_cast<std::int64_t>(capacity_));
  for (std::int64_t i = gap; i >= 1; --i)
    closed_.push_back({(second - i) * 1000, 0, 0, allocations, boundPeers});
  while (closed_.size() > capacity_) closed_.pop_front();
  openSecond_ = second;
  pendingDatagrams_ = 0;
  pendingBytes_ = 0;
}

std::vector<RelaySecond> RelayMeter::seconds() const {
  std::lock_guard lock(mutex_);
  return {closed_.begin(), closed_.end()};
}

}  // namespace openride::services

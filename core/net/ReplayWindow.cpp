/*
 * Keeps a 64-bit mask of seen counters relative to the newest; check() only reads it, mark() moves
 * it.
 */
#include "core/net/ReplayWindow.h"

namespace openride::net {

bool ReplayWindow::check(std::uint64_t counter) const {
  if (counter == 0) return false;
  if (counter > newest_) return true;
  const std::uint64_t behind = newest_ - counter;
  if (behind >= kWidth) return false;
  return !(seen_ & (std::uint64_t{1} << behind));
}

void ReplayWindow::mark(std::uint64_t counter) {
  if (counter > newest_) {
    const std::uint64_t shift = counter - newest_;
    // Shifting by 64 or more is undefined, so a large jump clears the mask instead.
    seen_ = shift >= kWidth ? 0 : seen_ << shift;
    seen_ |= 1;
    newest_ = counter;
    return;
  }
  const std::uint64_t behind = newest_ - counter;
  if (behind < kWidth) seen_ |= std::uint64_t{1} << behind;
}

}  // namespace openride::net

/*
 * Hands out table slots and takes them back; a freed slot is reused under a new generation, which
 * is what makes old handles to it fail.
 */
#include "core/scene/Handle.h"

namespace openride {

HandleTable& HandleTable::instance() {
  static HandleTable table;
  return table;
}

std::uint32_t HandleTable::acquire(Handled* owner, std::uint32_t& generation) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    // The slot freed last goes out first, with the generation release() already moved on.
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].owner = owner;
  generation = slots_[index].generation;
  return index;
}

void HandleTable::release(std::uint32_t index) {
  Slot& s = slots_[index];
  s.owner = nullptr;
  // Skip 0 on wrap-around so a default-constructed Ref never matches.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(index);
}

}  // namespace openride

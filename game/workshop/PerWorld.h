#pragma once
// Class-wide values of the workshop ("the local player's controller", "the
// first menu") are one per world rather than one per process: a test runs a
// host and a client as two worlds in one process, and each world has its own
// local player. In the game there is one world, so this is a plain static.
//
// Entries are keyed by the engine's address. An engine that goes away and a
// new one at the same address would inherit stale entries, so what is kept
// here is either a weak handle (a destroyed thing reads as absent) or a value
// that the owner of the entry rewrites before anyone reads it.
#include <unordered_map>

#include "core/scene/Engine.h"

namespace openride::workshop {

template <class T>
class PerWorld {
 public:
  /// The current world's value (default-constructed on first use).
  T& get() { return values_[&Engine::current()]; }
  T* operator->() { return &get(); }

 private:
  std::unordered_map<const Engine*, T> values_;
};

}  // namespace openride::workshop

#pragma once
// What the outfit wearers on a bike's rider share. The rider of a bike wears
// what its owner chose in the menu: the owner's peer reads the choice from
// its preferences and publishes it in a replicated index, and every peer
// dresses that bike's rider from the index. Reading the preferences on every
// peer would dress everybody's rider in the local player's outfit.
#include <cstdint>
#include <functional>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"

namespace openride::economy {

/// At a wearer's start: the owner stores the item under `key` (0 when it is
/// missing, damaged or past the `itemCount` items) in `index`; on every peer
/// `wear` is called with the index now and whenever it changes.
void startWearing(net::NetComponent& wearer, net::Replicated<std::int32_t>& index, const char* key, int itemCount,
                  std::function<void(int)> wear);

}  // namespace openride::economy

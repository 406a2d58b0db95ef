/*
 * Links a wearer's replicated index to the models it shows.
 */
#include "game/economy/OutfitWear.h"

#include "core/prefs/CheckedRead.h"

namespace openride::economy {

void startWearing(net::NetComponent& wearer, net::Replicated<std::int32_t>& index, const char* key, int itemCount,
                  std::function<void(int)> wear) {
  index.addChangeHandler([wear](const std::int32_t&, const std::int32_t& current) { wear(current); });
  if (wearer.isOwner()) index.set(prefs::readIndex(key, itemCount));
  // Dresses the rider even when no change follows, as with a stored 0 over an initial 0.
  wear(index.value());
}

}  // namespace openride::economy

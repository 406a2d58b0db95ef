#include "game/world/LocalRider.h"

#include "game/bike/fisicaBIKES.h"

namespace openride::world {

Transform* localBike() {
  // The workshop controller sits on this same bike object, so its position is the rider's.
  bike::fisicaBIKES* owner = bike::fisicaBIKES::Owner.get();
  return owner ? &owner->transform() : nullptr;
}

}  // namespace openride::world

#include "game/ads/AdsComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/ads/Loading.h"

namespace openride {

void registerAdsComponents() {
  using namespace ads;
  registerComponent<Loading>();
}

}  // namespace openride

/*
 * Enters the five advert component types in the component registry; registerGameComponents calls
 * it, and a new advert component needs a line here to be included.
 */
#include "game/ads/AdsComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/ads/Banner.h"
#include "game/ads/Interstial.h"
#include "game/ads/Loading.h"
#include "game/ads/Respawn.h"
#include "game/ads/Rewarded.h"

namespace openride {

void registerAdsComponents() {
  using namespace ads;
  registerComponent<Loading>();
  registerComponent<Banner>();
  registerComponent<Interstial>();
  registerComponent<Rewarded>();
  registerComponent<Respawn>();
}

}  // namespace openride

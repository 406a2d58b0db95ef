/*
 * Searches the scene's components for one answering a named operation, then drives the advert
 * placement by operation name.
 */
#include "game/economy/RewardedOffer.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride::economy {

Component* findComponentWithOperation(const char* operationName) {
  for (Component* c : Engine::current().findAll<Component>()) {
    // A component already marked for destruction is passed over.
    if (!c->destroyRequested() && c->operation(operationName)) return c;
  }
  return nullptr;
}

Component* findRewardedPlacement() { return findComponentWithOperation(kShowRewardedAd); }

bool offerRewardedAd(Component* placement) {
  if (!placement) {
    log::debug("no rewarded advert placement in this scene");
    return false;
  }
  placement->callOperation(kShowRewardedAd);
  // Loading is optional: a placement that answers only the show operation still works.
  if (placement->operation(kLoadRewardedAd)) placement->callOperation(kLoadRewardedAd);
  return true;
}

}  // namespace openride::economy

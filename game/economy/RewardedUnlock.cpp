/*
 * Ties a reward button to an advert through one waiting flag. Offer sets it and starts the
 * placement's flow; the reward event comes back through Grant or GrantWaiting, which clears it and
 * fires onReward.
 */
#include "game/economy/RewardedUnlock.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "game/economy/RewardedOffer.h"

namespace openride::economy {

void RewardedUnlock::onCreate() {
  defineOperation("Offer", &RewardedUnlock::Offer);
  defineOperation("Grant", &RewardedUnlock::Grant);
  defineOperation("GrantWaiting", &RewardedUnlock::GrantWaiting);
}

void RewardedUnlock::Offer() {
  Component* placement = findComponentWithOperation(kRewardedAdWithReward);
  if (!placement) {
    log::debug("no rewarded advert placement in this scene: ", object().name(), " unlocks nothing");
    return;
  }
  // One reward at a time: the latest offer is the one a reward answers.
  for (RewardedUnlock* other : Engine::current().findAll<RewardedUnlock>(true)) other->waiting_ = false;
  // Set before the call, so a reward arriving during it is still accepted.
  waiting_ = true;
  placement->callOperation(kRewardedAdWithReward);
}

void RewardedUnlock::Grant() {
  if (!waiting_) return;
  // Cleared before invoke, so a handler that calls Grant again gets no second reward.
  waiting_ = false;
  onReward.invoke();
}

bool RewardedUnlock::grantWaiting() {
  for (RewardedUnlock* unlock : Engine::current().findAll<RewardedUnlock>(true)) {
    if (unlock->waiting_) {
      unlock->Grant();
      return true;
    }
  }
  return false;
}

}  // namespace openride::economy

#include "game/ads/Rewarded.h"

#include <sstream>

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "game/ads/AdvertSetup.h"
#include "game/ads/FullScreenPlacement.h"

namespace openride::ads {

std::shared_ptr<RewardedAdvert> Rewarded::_rewardedAd;
bool Rewarded::loaded = false;

namespace {

std::string rewardLine(const AdvertReward& reward) {
  std::ostringstream amount;
  amount << reward.amount;
  return "Rewarded ad rewarded the user. Type: " + reward.type + ", amount: " + amount.str() + ".";
}

}  // namespace

Rewarded::Rewarded() : _adUnitId(adUnitSetting(kUnitSetting, kDefaultUnit)) {}

void Rewarded::onCreate() {
  defineOperation("LoadRewardedAd", &Rewarded::LoadRewardedAd);
  defineOperation("LoadAD", &Rewarded::LoadAD);
  defineOperation("ShowRewardedAdVoid", &Rewarded::ShowRewardedAdVoid);
  defineOperation("AssistirVideo", &Rewarded::AssistirVideo);
}

void Rewarded::onStart() {
  setUpAdverts(false);
  if (!loaded) LoadRewardedAd();
  loaded = true;
}

void Rewarded::LoadRewardedAd() {
  static constexpr LoadLines kLines{"the rewarded advert", "Loading the rewarded ad.",
                                    "Rewarded ad failed to load an ad with error : ",
                                    "Rewarded ad loaded with response : "};
  replaceByNewLoad<Rewarded, RewardedAdvert>(
      *this, _rewardedAd, &AdvertLayer::loadRewarded, kLines,
      [](Rewarded& p, const AdvertError& error) { p.OnAdFailedToLoad.invoke(error.message); });
}

void Rewarded::RegisterEventHandlers(RewardedAdvert& ad) {
  // None of them reloads: the callers load the next advert themselves.
  hookFullScreenEvents<Rewarded>(ad.events, Ref<Rewarded>(this), nullptr);
}

bool Rewarded::showHeld(std::function<void()> onWatched) {
  if (!_rewardedAd || !_rewardedAd->canShow()) return false;
  _rewardedAd->show([onWatched = std::move(onWatched)](const AdvertReward& reward) {
    log::debug(rewardLine(reward));
    if (onWatched) onWatched();
  });
  return true;
}

bool Rewarded::ShowRewardedAd() { return showHeld(nullptr); }

void Rewarded::ShowRewardedAdVoid() { (void)ShowRewardedAd(); }

void Rewarded::AssistirVideo() {
  ShowRewardedAdVoid();
  LoadRewardedAd();
}

void Rewarded::LoadAD() {
  if (input::Application::networkReachability() == input::NetworkReachability::NotReachable) {
    select.invoke();  // no network: the reward without an advert
    return;
  }
  startRoutine(WaitForAd());
}

// An advert that starts showing earns `select` only when it is watched to its
// end: closed early, it gives nothing. When no advert could be shown within
// the attempts, `select` fires anyway, so the player is never left without
// the reward for want of an advert.
Routine Rewarded::WaitForAd() {
  for (int i = 0;; ++i) {
    Ref<Rewarded> self(this);
    if (showHeld([self] {
          if (Rewarded* p = self.get()) p->select.invoke();
        })) {
      LoadRewardedAd();
      co_return;
    }
    if (i >= kLastAttempt) {
      select.invoke();
      LoadRewardedAd();
      co_return;
    }
    co_await WaitSeconds{kAttemptSeconds};
  }
}

void Rewarded::forgetShared() {
  if (_rewardedAd) _rewardedAd->destroy();
  _rewardedAd.reset();
  loaded = false;
}

}  // namespace openride::ads

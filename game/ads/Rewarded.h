#pragma once
// Keeps one rewarded advert loaded, shows it on request and fires the reward
// hook `select`, whose scene targets decide what a reward gives. Like the
// interstitial, the loaded advert and the first-load flag are shared by every
// instance for the whole run.
#include <functional>
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/reflect/Event.h"
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::ads {

class Rewarded : public Component {
 public:
  OPENRIDE_COMPONENT(Rewarded)

  static constexpr const char* kUnitSetting = "rewardedAdUnit";
  static constexpr const char* kDefaultUnit = "openride-rewarded";
  /// Show attempts of `WaitForAd` after its first (21 in all, about 2 s).
  static constexpr int kLastAttempt = 20;
  /// Game seconds between attempts.
  static constexpr float kAttemptSeconds = 0.1f;

  Rewarded();

  /// The configured rewarded ad unit identifier.
  std::string _adUnitId;
  /// The loaded rewarded advert, shared by all instances.
  static std::shared_ptr<RewardedAdvert> _rewardedAd;
  /// The reward hook.
  Event<> select;
  Event<AdvertValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  /// With the error's text.
  Event<std::string> OnAdFullScreenContentFailed;
  /// With the load error's text.
  Event<std::string> OnAdFailedToLoad;
  /// True once the first start-up has started a load.
  static bool loaded;

  template <class F>
  void describe(F& f) {
    f("select", select);
    f("OnAdPaid", OnAdPaid);
    f("OnAdImpressionRecorded", OnAdImpressionRecorded);
    f("OnAdClicked", OnAdClicked);
    f("OnAdFullScreenContentOpened", OnAdFullScreenContentOpened);
    f("OnAdFullScreenContentClosed", OnAdFullScreenContentClosed);
    f("OnAdFullScreenContentFailed", OnAdFullScreenContentFailed);
    f("OnAdFailedToLoad", OnAdFailedToLoad);
  }

  void onCreate() override;
  void onStart() override;

  /// Replaces the held rewarded advert by a new load.
  void LoadRewardedAd();
  /// The reward flow with waiting: `select` at once without a network, else `WaitForAd`.
  void LoadAD();
  /// Tries to show for about 2 seconds of game time; see the .cpp for when `select` fires.
  Routine WaitForAd();
  /// Shows the held advert if possible; whether it did.
  bool ShowRewardedAd();
  void ShowRewardedAdVoid();
  void RegisterEventHandlers(RewardedAdvert& ad);
  /// `ShowRewardedAdVoid()` then `LoadRewardedAd()`.
  void AssistirVideo();

  /// Drops the shared advert and flag, as at process start (a new engine in one process).
  static void forgetShared();

 private:
  /// Shows the held advert; `onWatched` runs after the reward's log line when it was watched to the end.
  bool showHeld(std::function<void()> onWatched);
};

}  // namespace openride::ads

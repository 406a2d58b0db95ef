#pragma once
// Keeps one full-screen interstitial loaded and shows it on request. The
// loaded advert and the flag of the first load are shared by every instance
// for the whole run, so a scene change neither loses nor reloads it; it is
// replaced when it closes or fails to show. There is no cap or cool-down:
// every show request shows one whenever one is ready.
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/reflect/Event.h"
#include "core/scene/Component.h"

namespace openride::ads {

class Interstial : public Component {
 public:
  OPENRIDE_COMPONENT(Interstial)

  static constexpr const char* kUnitSetting = "interstitialAdUnit";
  static constexpr const char* kDefaultUnit = "openride-interstitial";

  Interstial();

  /// The configured interstitial ad unit identifier.
  std::string _adUnitId;
  /// The loaded interstitial, shared by all instances.
  static std::shared_ptr<InterstitialAdvert> _interstitialAd;
  Event<AdvertValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;
  /// With the error's text.
  Event<std::string> OnAdFullScreenContentFailed;
  /// True once a load has been started by a start-up or a show request.
  static bool loaded;

  template <class F>
  void describe(F& f) {
    f("OnAdPaid", OnAdPaid);
    f("OnAdImpressionRecorded", OnAdImpressionRecorded);
    f("OnAdClicked", OnAdClicked);
    f("OnAdFullScreenContentOpened", OnAdFullScreenContentOpened);
    f("OnAdFullScreenContentClosed", OnAdFullScreenContentClosed);
    f("OnAdFullScreenContentFailed", OnAdFullScreenContentFailed);
  }

  void onCreate() override;
  void onStart() override;

  /// Replaces the held interstitial by a new load.
  void LoadInterstitialAd();
  /// Hooks the six advert events to this placement's events.
  void RegisterEventHandlers(InterstitialAdvert& interstitialAd);
  /// Shows the held interstitial if it can be shown.
  void ShowInterstitialAd();

  /// Drops the shared advert and flag, as at process start (a new engine in one process).
  static void forgetShared();
};

}  // namespace openride::ads

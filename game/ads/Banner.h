#pragma once
// Keeps one banner on screen: made at start-up and again at every focus
// change (gained or lost alike), each new view destroying the one before;
// removed with the component.
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/scene/Component.h"

namespace openride::ads {

class Banner : public Component {
 public:
  OPENRIDE_COMPONENT(Banner)

  /// The setting holding the banner ad unit identifier, and the house adverts' unit when it is unset.
  static constexpr const char* kUnitSetting = "bannerAdUnit";
  static constexpr const char* kDefaultUnit = "openride-banner";

  Banner();

  /// The configured banner ad unit identifier.
  std::string bannerId;
  /// The banner currently created, or none.
  std::shared_ptr<BannerView> bannerView;
  /// Where the banner sits on the screen.
  AdvertPosition bannerPosition = AdvertPosition::Bottom;

  template <class F>
  void describe(F& f) {
    f("bannerPosition", bannerPosition);
  }

  void onCreate() override;
  void onStart() override;
  void onFocus(bool hasFocus) override;
  void onDestroy() override;

  /// (Re)creates the banner and loads an advert into it.
  void ShowBanner();
  /// Replaces the banner view.
  void CreateBannerView();
  /// Destroys the banner view, if there is one.
  void HideBanner();
};

}  // namespace openride::ads

/*
 * Builds, fills and tears down a single banner view. Start-up, focus changes and the ShowBanner
 * operation all go through ShowBanner, which has CreateBannerView replace the held view and then
 * loads a consented request into the new one. bannerView is null while there is nothing to show,
 * and the methods test it before use.
 */
#include "game/ads/Banner.h"

#include "core/log/Log.h"
#include "game/ads/AdvertSetup.h"

namespace openride::ads {

Banner::Banner() : bannerId(adUnitSetting(kUnitSetting, kDefaultUnit)) {}

void Banner::onCreate() {
  defineOperation("ShowBanner", &Banner::ShowBanner);
  defineOperation("HideBanner", &Banner::HideBanner);
}

void Banner::onStart() {
  setUpAdverts(true);
  ShowBanner();
}

void Banner::onFocus(bool) { ShowBanner(); }

void Banner::onDestroy() { HideBanner(); }

void Banner::ShowBanner() {
  CreateBannerView();
  if (!bannerView) CreateBannerView();
  if (!bannerView) return;  // adverts off: no layer to make one
  log::debug("Loading Banner Ad");
  bannerView->load(consentedRequest());
}

void Banner::CreateBannerView() {
  if (bannerView) HideBanner();
  AdvertLayer* layer = layerFor("the banner");
  if (!layer) return;
  bannerView = layer->createBanner(bannerId, AdvertSize::standardBanner(), bannerPosition);
  if (!bannerView) return;
  // The handler captures a copy of the unit name and not this, so it doesn't depend on the
  // component still being alive.
  bannerView->failedToLoad = [unit = bannerId](const AdvertError& e) {
    log::info("banner ", unit, ": no advert: ", e.message);
  };
}

// Clearing the pointer makes a repeated call do nothing, for example onDestroy after the
// HideBanner operation.
void Banner::HideBanner() {
  if (!bannerView) return;
  log::debug("Destroying banner ad");
  bannerView->destroy();
  bannerView.reset();
}

}  // namespace openride::ads

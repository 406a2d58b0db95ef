/*
 * Loads, shows and replaces the one interstitial that all instances share. The first start-up or
 * show request begins a load through replaceByNewLoad, which stores the advert and calls
 * RegisterEventHandlers; the hooks set there call LoadInterstitialAd again once the advert closes
 * or fails to show, which keeps the cycle going.
 */
#include "game/ads/Interstial.h"

#include "core/log/Log.h"
#include "game/ads/AdvertSetup.h"
#include "game/ads/FullScreenPlacement.h"

namespace openride::ads {

// Static storage matters here: replaceByNewLoad keeps this field's address until the load
// finishes, which may be after the instance that asked is gone.
std::shared_ptr<InterstitialAdvert> Interstial::_interstitialAd;
bool Interstial::loaded = false;

Interstial::Interstial() : _adUnitId(adUnitSetting(kUnitSetting, kDefaultUnit)) {}

void Interstial::onCreate() {
  defineOperation("LoadInterstitialAd", &Interstial::LoadInterstitialAd);
  defineOperation("ShowInterstitialAd", &Interstial::ShowInterstitialAd);
}

void Interstial::onStart() {
  setUpAdverts(true);
  // The flag says that a load was started, not that an advert is ready, so an instance created
  // while one is still loading doesn't start a second.
  if (!loaded) LoadInterstitialAd();
  loaded = true;
}

void Interstial::LoadInterstitialAd() {
  static constexpr LoadLines kLines{"the interstitial", "Carregando o anúncio intersticial.",
                                    "anúncio intersticial falhou ao carregar um anúncio with error : ",
                                    "Anúncio intersticial carregado com resposta : "};
  // A failed load is not retried: the next advert is asked for when this placement next loads.
  replaceByNewLoad<Interstial, InterstitialAdvert>(*this, _interstitialAd, &AdvertLayer::loadInterstitial, kLines,
                                                   nullptr);
}

// The hooks hold a Ref, so an event that comes after a scene change can go to the placement live
// then.
void Interstial::RegisterEventHandlers(InterstitialAdvert& interstitialAd) {
  // Closed or failed to show, it is replaced at once.
  hookFullScreenEvents(interstitialAd.events, Ref<Interstial>(this), &Interstial::LoadInterstitialAd);
}

void Interstial::ShowInterstitialAd() {
  if (_interstitialAd && _interstitialAd->canShow()) {
    _interstitialAd->show();
    return;
  }
  log::debug("O anúncio intersticial ainda não está pronto.");
  if (!loaded) LoadInterstitialAd();
  loaded = true;
}

// Both must be cleared together: with loaded left true and no advert held, the next onStart would
// skip its load.
void Interstial::forgetShared() {
  if (_interstitialAd) _interstitialAd->destroy();
  _interstitialAd.reset();
  loaded = false;
}

}  // namespace openride::ads

#include "game/ads/Interstial.h"

#include "core/log/Log.h"
#include "game/ads/AdvertSetup.h"
#include "game/ads/FullScreenPlacement.h"

namespace openride::ads {

std::shared_ptr<InterstitialAdvert> Interstial::_interstitialAd;
bool Interstial::loaded = false;

Interstial::Interstial() : _adUnitId(adUnitSetting(kUnitSetting, kDefaultUnit)) {}

void Interstial::onCreate() {
  defineOperation("LoadInterstitialAd", &Interstial::LoadInterstitialAd);
  defineOperation("ShowInterstitialAd", &Interstial::ShowInterstitialAd);
}

void Interstial::onStart() {
  setUpAdverts(true);
  if (!loaded) LoadInterstitialAd();
  loaded = true;
}

void Interstial::LoadInterstitialAd() {
  if (_interstitialAd) {
    _interstitialAd->destroy();
    _interstitialAd.reset();
  }
  log::debug("Carregando o anúncio intersticial.");
  AdvertLayer* layer = layerFor("the interstitial");
  if (!layer) return;
  Ref<Interstial> self(this);
  layer->loadInterstitial(_adUnitId, consentedRequest(),
                          [self](std::shared_ptr<InterstitialAdvert> ad, const AdvertError& error) {
                            if (!ad) {
                              log::error("anúncio intersticial falhou ao carregar um anúncio with error : ",
                                         error.message);
                              return;
                            }
                            log::debug("Anúncio intersticial carregado com resposta : ", ad->responseDescription());
                            // A load that finishes after a newer one must not leave two adverts alive.
                            if (_interstitialAd && _interstitialAd != ad) _interstitialAd->destroy();
                            _interstitialAd = ad;
                            if (Interstial* p = placementNow(self)) p->RegisterEventHandlers(*ad);
                          });
}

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

void Interstial::forgetShared() {
  if (_interstitialAd) _interstitialAd->destroy();
  _interstitialAd.reset();
  loaded = false;
}

}  // namespace openride::ads

/*
 * Serves the engine's advert interface with house adverts: a load fetches a creative through the
 * shared link and answers with an advert object, or with null and an error. The layer and the
 * adverts it makes share one link, whose live flag tells them when the layer has gone. A fetch can
 * finish after that moment, so the load callback tests the flag before touching anything else.
 * Engine, client and decoder are kept as plain pointers and must outlive the layer.
 */
#include "platform/houseads/HouseAdsLayer.h"

#include "core/scene/Engine.h"
#include "platform/houseads/HouseAdverts.h"

namespace openride::houseads {

HouseAdsLayer::HouseAdsLayer(Engine& engine, services::AdvertClient& client, const web::PictureDecoder& decoder)
    : link_(std::make_shared<HouseAdsLink>()) {
  link_->engine = &engine;
  link_->client = &client;
  link_->decoder = &decoder;
}

HouseAdsLayer::~HouseAdsLayer() {
  // Clears the service only while it still points here, so a layer that has since taken its place
  // stays installed.
  if (installed_ && link_->engine->service<ads::AdvertLayer>() == this) link_->engine->setService<ads::AdvertLayer>(nullptr);
  // Adverts that share the link keep it allocated, so they can still read this flag after the
  // layer is destroyed.
  link_->live = false;
}

std::unique_ptr<HouseAdsLayer> HouseAdsLayer::install(Engine& engine, services::AdvertClient& client,
                                                      const web::PictureDecoder& decoder) {
  auto layer = std::make_unique<HouseAdsLayer>(engine, client, decoder);
  // The engine gets a bare pointer, so the caller has to keep the returned owner for as long as
  // adverts are wanted.
  engine.setService<ads::AdvertLayer>(layer.get());
  layer->installed_ = true;
  return layer;
}

void HouseAdsLayer::initialise(std::function<void(const ads::InitialisationStatus&)> done) {
  // The house adverts need no set-up of their own: each load reaches the services by itself.
  if (done) link_->post([done] { done(ads::InitialisationStatus{true, ""}); });
}

std::shared_ptr<ads::BannerView> HouseAdsLayer::createBanner(const std::string& unit, ads::AdvertSize size,
                                                             ads::AdvertPosition position) {
  return std::make_shared<HouseBanner>(link_, unit, size, position);
}

namespace {

template <class Advert, class Made>
void loadFullScreen(const LinkPtr& link, const std::string& unit, const ads::AdvertRequest& request,
                    ads::AdvertLoaded<Advert> done) {
  fetchCreative(link, unit, request).then([link, unit, done](const Result<LoadedCreative>& loaded) {
    // Once the layer has gone, a pending load ends without calling done.
    if (!link->live || !done) return;
    if (!loaded) return done(nullptr, ads::AdvertError{loaded.message()});
    done(std::make_shared<Made>(link, unit, loaded.value()), ads::AdvertError{});
  });
}

}  // namespace

void HouseAdsLayer::loadInterstitial(const std::string& unit, const ads::AdvertRequest& request,
                                     ads::AdvertLoaded<ads::InterstitialAdvert> done) {
  loadFullScreen<ads::InterstitialAdvert, HouseInterstitial>(link_, unit, request, std::move(done));
}

void HouseAdsLayer::loadRewarded(const std::string& unit, const ads::AdvertRequest& request,
                                 ads::AdvertLoaded<ads::RewardedAdvert> done) {
  loadFullScreen<ads::RewardedAdvert, HouseRewarded>(link_, unit, request, std::move(done));
}

}  // namespace openride::houseads

#pragma once
// The advertising layer over the house adverts of our own services: each
// load asks the services for a creative of the unit (with the player's
// consent choice), fetches its picture, and hands back an advert that draws
// itself with the engine's interface and reports its impressions, clicks
// and rewards back for the unit's counts. Nothing here waits: a services
// failure or a no-fill comes back as the load's error, on the main thread.
#include <memory>

#include "core/ads/AdvertLayer.h"
#include "platform/houseads/HouseAdsLink.h"

namespace openride::houseads {

class HouseAdsLayer final : public ads::AdvertLayer {
 public:
  HouseAdsLayer(Engine& engine, services::AdvertClient& client, const web::PictureDecoder& decoder);
  /// Adverts still held elsewhere go quiet.
  ~HouseAdsLayer() override;
  HouseAdsLayer(const HouseAdsLayer&) = delete;
  HouseAdsLayer& operator=(const HouseAdsLayer&) = delete;

  /// Installs it as the engine's advertising layer (and removes it again when it goes).
  static std::unique_ptr<HouseAdsLayer> install(Engine& engine, services::AdvertClient& client,
                                                const web::PictureDecoder& decoder);

  void initialise(std::function<void(const ads::InitialisationStatus&)> done) override;
  std::shared_ptr<ads::BannerView> createBanner(const std::string& unit, ads::AdvertSize size,
                                                ads::AdvertPosition position) override;
  void loadInterstitial(const std::string& unit, const ads::AdvertRequest& request,
                        ads::AdvertLoaded<ads::InterstitialAdvert> done) override;
  void loadRewarded(const std::string& unit, const ads::AdvertRequest& request,
                    ads::AdvertLoaded<ads::RewardedAdvert> done) override;

 private:
  LinkPtr link_;
  bool installed_ = false;
};

}  // namespace openride::houseads

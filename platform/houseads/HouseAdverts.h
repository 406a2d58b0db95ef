#pragma once
// The house adverts themselves: a banner view, and interstitial and rewarded
// adverts made from one creative each. A full-screen advert goes
// ready -> showing -> done, once. Destroying a ready one frees it; a showing
// one keeps itself alive on screen until the player closes it.
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "platform/houseads/HouseAdsLink.h"

namespace openride::houseads {

class HouseBanner final : public ads::BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(LinkPtr link, std::string unit, ads::AdvertSize size, ads::AdvertPosition position)
      : link_(std::move(link)), unit_(std::move(unit)), size_(size), position_(position) {}
  ~HouseBanner() override { removeScreen(); }

  void load(const ads::AdvertRequest& request) override;
  void destroy() override;

 private:
  void show(const LoadedCreative& creative);
  void removeScreen();

  LinkPtr link_;
  std::string unit_;
  ads::AdvertSize size_;
  ads::AdvertPosition position_;
  Ref<SceneObject> screen_;
  bool destroyed_ = false;
};

/// What interstitial and rewarded adverts share: the creative, the screen and the one-way state.
class FullScreenState {
 public:
  FullScreenState(LinkPtr link, std::string unit, LoadedCreative loaded)
      : link_(std::move(link)), unit_(std::move(unit)), loaded_(std::move(loaded)) {}
  ~FullScreenState() { removeScreen(); }

  bool canShow() const { return stage_ == Stage::Ready && link_->live; }
  std::string describe() const;
  /// Shows the advert, or raises the show failure when it cannot be shown.
  void show(const std::weak_ptr<ads::FullScreenAdvert>& self, bool rewarded, std::function<void()> onWatched);
  void destroy();

 private:
  enum class Stage { Ready, Showing, Done, Destroyed };
  void removeScreen();

  LinkPtr link_;
  std::string unit_;
  LoadedCreative loaded_;
  Stage stage_ = Stage::Ready;
  Ref<SceneObject> screen_;
};

class HouseInterstitial final : public ads::InterstitialAdvert, public std::enable_shared_from_this<HouseInterstitial> {
 public:
  HouseInterstitial(LinkPtr link, std::string unit, LoadedCreative loaded)
      : state_(std::move(link), std::move(unit), std::move(loaded)) {}
  bool canShow() const override { return state_.canShow(); }
  std::string responseDescription() const override { return state_.describe(); }
  void destroy() override { state_.destroy(); }
  void show() override;

 private:
  FullScreenState state_;
};

class HouseRewarded final : public ads::RewardedAdvert, public std::enable_shared_from_this<HouseRewarded> {
 public:
  /// What a watched house advert grants: one reward of this type.
  static constexpr const char* kRewardType = "recompensa";

  HouseRewarded(LinkPtr link, std::string unit, LoadedCreative loaded)
      : link_(link), unit_(unit), creativeId_(loaded.creative.id), state_(std::move(link), std::move(unit), std::move(loaded)) {}
  bool canShow() const override { return state_.canShow(); }
  std::string responseDescription() const override { return state_.describe(); }
  void destroy() override { state_.destroy(); }
  void show(std::function<void(const ads::AdvertReward&)> onReward) override;

 private:
  LinkPtr link_;
  std::string unit_;
  std::string creativeId_;
  FullScreenState state_;
};

}  // namespace openride::houseads

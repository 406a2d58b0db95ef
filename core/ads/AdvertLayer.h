#pragma once
// The advertising layer the placements are written against: initialise, a
// banner view at a screen position, and interstitial and rewarded adverts
// that load, show and are destroyed, with their events. A platform installs
// one as an engine service; every completion and event it raises arrives on
// the main thread, so the placements' handlers and shared adverts need no locks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/reflect/EnumNames.h"

namespace openride::ads {

/// Where a banner sits on the screen.
enum class AdvertPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

constexpr EnumNames<AdvertPosition, 7> describeEnum(AdvertPosition) {
  return {{{AdvertPosition::Top, "top"},
           {AdvertPosition::Bottom, "bottom"},
           {AdvertPosition::TopLeft, "topLeft"},
           {AdvertPosition::TopRight, "topRight"},
           {AdvertPosition::BottomLeft, "bottomLeft"},
           {AdvertPosition::BottomRight, "bottomRight"},
           {AdvertPosition::Center, "center"}}};
}

/// A banner's size in screen units.
struct AdvertSize {
  int width = 320;
  int height = 50;
  /// The standard banner, 320 by 50.
  static constexpr AdvertSize standardBanner() { return {320, 50}; }
};

/// What goes with every ad request.
struct AdvertRequest {
  /// The player declined personalised adverts ("npa" = 1): the advert may not be
  /// picked by, nor recorded against, who the player is.
  bool nonPersonalised = true;
};

struct AdvertError {
  std::string message;
};

/// Revenue reported for an advert.
struct AdvertValue {
  /// Millionths of the currency unit.
  std::int64_t micros = 0;
  std::string currency = "BRL";
};

struct AdvertReward {
  std::string type;
  double amount = 0;
};

/// The six events of a full-screen advert; any may be left empty.
struct FullScreenEvents {
  std::function<void(const AdvertValue&)> paid;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(const AdvertError&)> showFailed;
};

class FullScreenAdvert {
 public:
  virtual ~FullScreenAdvert() = default;
  /// Loaded, not yet shown and not destroyed.
  virtual bool canShow() const = 0;
  /// Says what was served, for the log.
  virtual std::string responseDescription() const = 0;
  /// Frees the advert. One on screen stays there until the player closes it, with its
  /// events and reward: the placements load the next advert as soon as one starts showing.
  virtual void destroy() = 0;

  FullScreenEvents events;
};

class InterstitialAdvert : public FullScreenAdvert {
 public:
  virtual void show() = 0;
};

class RewardedAdvert : public FullScreenAdvert {
 public:
  /// `onReward` runs once the player has watched the advert to its end.
  virtual void show(std::function<void(const AdvertReward&)> onReward) = 0;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  /// Fetches an advert into the view and shows it; `loaded` or `failedToLoad` follows.
  virtual void load(const AdvertRequest& request) = 0;
  /// Takes the view off the screen for good.
  virtual void destroy() = 0;

  std::function<void()> loaded;
  std::function<void(const AdvertError&)> failedToLoad;
  std::function<void()> impression;
  std::function<void()> clicked;
};

/// A load's completion: the advert, or null with the reason.
template <class Advert>
using AdvertLoaded = std::function<void(std::shared_ptr<Advert> advert, const AdvertError& error)>;

struct InitialisationStatus {
  bool ready = false;
  /// Why it is not ready.
  std::string message;
};

class AdvertLayer {
 public:
  virtual ~AdvertLayer() = default;
  virtual void initialise(std::function<void(const InitialisationStatus&)> done) = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& unit, AdvertSize size,
                                                   AdvertPosition position) = 0;
  virtual void loadInterstitial(const std::string& unit, const AdvertRequest& request,
                                AdvertLoaded<InterstitialAdvert> done) = 0;
  virtual void loadRewarded(const std::string& unit, const AdvertRequest& request,
                            AdvertLoaded<RewardedAdvert> done) = 0;
};

/// The layer installed in the current engine, or null (adverts off: nothing loads, the game plays on).
AdvertLayer* installedAdvertLayer();

}  // namespace openride::ads

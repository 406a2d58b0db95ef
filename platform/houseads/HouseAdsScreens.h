#pragma once
// The house adverts on screen, built from interface elements on a canvas of
// their own above every other, kept across scene loads:
//   a banner of the standard banner size at its position, its picture a
//   button that opens the target ("HouseAdsBanner");
//   a full-screen advert ("HouseAdsFullScreen"): the picture (a button,
//   "HouseAdsPicture"), its title, a countdown, and a close button
//   ("HouseAdsClose"). An interstitial offers the close button once its
//   countdown ends; a rewarded advert offers it at once (closing early
//   forfeits the reward) and grants the reward when its countdown ends.
#include <functional>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/gui/Picture.h"
#include "core/scene/Component.h"

#include "core/gui/Text.h"

namespace openride {
class Engine;
}  // namespace openride

namespace openride::houseads {

inline constexpr const char* kBannerName = "HouseAdsBanner";
inline constexpr const char* kFullScreenName = "HouseAdsFullScreen";
inline constexpr const char* kPictureName = "HouseAdsPicture";
inline constexpr const char* kCloseName = "HouseAdsClose";

/// Draws above the game's own canvases (theirs stay below 100).
inline constexpr int kAdvertCanvasOrder = 1000;

SceneObject& buildBanner(Engine& engine, ads::AdvertSize size, ads::AdvertPosition position,
                         const gui::PicturePtr& picture, const std::string& title, std::function<void()> onClick);

/// Runs a full-screen advert's countdown in real seconds, so a paused game (time scale 0) still counts.
class FullScreenCountdown : public Component {
 public:
  OPENRIDE_COMPONENT(FullScreenCountdown)

  /// Seconds the advert runs before it may be closed (interstitial) or rewards (rewarded).
  float seconds = 3;
  /// Rewarded: close at any time, reward at the end. Interstitial: close only after the countdown.
  bool rewarded = false;
  std::function<void()> onFinished;
  Ref<gui::Text> countdown;
  Ref<SceneObject> closeButton;

  void onStart() override { refresh(); }
  void onUpdate() override;

 private:
  void refresh();
  float elapsed_ = 0;
  bool finished_ = false;
};

struct FullScreenHandlers {
  std::function<void()> onClick;
  std::function<void()> onClose;
  /// When the countdown ends.
  std::function<void()> onFinished;
};

SceneObject& buildFullScreen(Engine& engine, const gui::PicturePtr& picture, const std::string& title, float seconds,
                             bool rewarded, FullScreenHandlers handlers);

}  // namespace openride::houseads

#pragma once
// What the house adverts share with the layer that made them: the services'
// advert client, the picture decoder and the engine whose screen they draw
// on. An advert may outlive its layer (the placements keep theirs for the
// whole run); once the layer is gone `live` is false and the advert does nothing.
#include <functional>
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/gui/Picture.h"
#include "core/services/AdvertClient.h"
#include "core/time/Task.h"

namespace openride {
class Engine;
namespace web {
class PictureDecoder;
}
}  // namespace openride

namespace openride::houseads {

struct HouseAdsLink {
  Engine* engine = nullptr;
  services::AdvertClient* client = nullptr;
  const web::PictureDecoder* decoder = nullptr;
  bool live = true;

  /// Runs `fn` on the main thread in a later frame: events never fire inside the call that caused them.
  void post(std::function<void()> fn) const;
  /// Reports an event for the unit's counts; a failed report is only logged.
  void report(const std::string& unit, const std::string& creativeId, services::AdvertEventKind kind) const;
  /// Opens the creative's target in the system browser (a log line when headless).
  void openTarget(const std::string& address) const;
};

using LinkPtr = std::shared_ptr<HouseAdsLink>;

/// The creative served for `unit`, with its picture decoded; a no-fill or any failure is an error.
struct LoadedCreative {
  services::AdvertCreative creative;
  gui::PicturePtr picture;
};
Task<LoadedCreative> fetchCreative(const LinkPtr& link, const std::string& unit, const ads::AdvertRequest& request);

}  // namespace openride::houseads

#pragma once
// What the interstitial and rewarded placements share: which placement an
// advert's events reach, and the hooking of its six events to the
// placement's scene-wired events of the same names.
#include <functional>
#include <memory>
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Handle.h"
#include "game/ads/AdvertSetup.h"

namespace openride::ads {

/// The placement an advert's events reach: the one that loaded it, or, when a
/// scene change took that one away, the first live one of its kind now.
template <class Placement>
Placement* placementNow(const Ref<Placement>& loader) {
  if (Placement* p = loader.get()) return p;
  return Engine::hasCurrent() ? Engine::current().findFirst<Placement>() : nullptr;
}

/// Paid, impression, click, opened, closed and show failure raise the event of
/// the same name; `afterEnd` (may be null) runs after closed and after a show failure.
template <class Placement>
void hookFullScreenEvents(FullScreenEvents& e, Ref<Placement> self, void (Placement::*afterEnd)()) {
  e.paid = [self](const AdvertValue& v) {
    if (Placement* p = placementNow(self)) p->OnAdPaid.invoke(v);
  };
  e.impression = [self] {
    if (Placement* p = placementNow(self)) p->OnAdImpressionRecorded.invoke();
  };
  e.clicked = [self] {
    if (Placement* p = placementNow(self)) p->OnAdClicked.invoke();
  };
  e.opened = [self] {
    if (Placement* p = placementNow(self)) p->OnAdFullScreenContentOpened.invoke();
  };
  e.closed = [self, afterEnd] {
    Placement* p = placementNow(self);
    if (!p) return;
    p->OnAdFullScreenContentClosed.invoke();
    if (afterEnd) (p->*afterEnd)();
  };
  e.showFailed = [self, afterEnd](const AdvertError& error) {
    Placement* p = placementNow(self);
    if (!p) return;
    p->OnAdFullScreenContentFailed.invoke(error.message);
    if (afterEnd) (p->*afterEnd)();
  };
}

/// A placement's log lines of one load.
struct LoadLines {
  /// What is not loaded when the adverts are off ("the interstitial").
  const char* what;
  const char* loading;
  /// Followed by the error's text.
  const char* failed;
  /// Followed by the response description.
  const char* loaded;
};

/// Replaces the shared `held` advert by a new load of the placement's unit: the
/// held one is destroyed first; what loads is held and hooked to the placement
/// live then. `failed` (may be empty) runs on a failed load, after its error line.
template <class Placement, class Advert>
void replaceByNewLoad(Placement& placement, std::shared_ptr<Advert>& held,
                      void (AdvertLayer::*load)(const std::string&, const AdvertRequest&, AdvertLoaded<Advert>),
                      const LoadLines& lines, std::function<void(Placement&, const AdvertError&)> failed) {
  if (held) {
    held->destroy();
    held.reset();
  }
  log::debug(lines.loading);
  AdvertLayer* layer = layerFor(lines.what);
  if (!layer) return;
  Ref<Placement> self(&placement);
  std::shared_ptr<Advert>* slot = &held;  // a class-wide field: it lives for the run
  (layer->*load)(placement._adUnitId, consentedRequest(),
                 [self, slot, lines, failed](std::shared_ptr<Advert> ad, const AdvertError& error) {
                   if (!ad) {
                     log::error(lines.failed, error.message);
                     if (Placement* p = placementNow(self); p && failed) failed(*p, error);
                     return;
                   }
                   log::debug(lines.loaded, ad->responseDescription());
                   // A load that finishes after a newer one must not leave two adverts alive.
                   if (*slot && *slot != ad) (*slot)->destroy();
                   *slot = ad;
                   if (Placement* p = placementNow(self)) p->RegisterEventHandlers(*ad);
                 });
}

}  // namespace openride::ads

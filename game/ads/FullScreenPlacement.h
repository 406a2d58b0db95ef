#pragma once
// What the interstitial and rewarded placements share: which placement an
// advert's events reach, and the hooking of its six events to the
// placement's scene-wired events of the same names.
#include <string>

#include "core/ads/AdvertLayer.h"
#include "core/scene/Engine.h"
#include "core/scene/Handle.h"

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

}  // namespace openride::ads

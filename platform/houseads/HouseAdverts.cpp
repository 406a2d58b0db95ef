/*
 * Runs the life of each house advert: it puts the screen up, reports impressions, clicks and
 * rewards, raises the caller's events and takes the screen down. A banner may load again and
 * again, replacing its screen each time, while a full-screen advert is shown once and its stage
 * only moves forward. Interstitial and rewarded adverts both delegate to FullScreenState and
 * differ in the rewarded flag and in what happens when the countdown ends. Most callbacks hold the
 * advert weakly; the full-screen close and finish handlers hold it strongly, which keeps a showing
 * advert alive.
 */
#include "platform/houseads/HouseAdverts.h"

#include "core/scene/Engine.h"
#include "platform/houseads/HouseAdsScreens.h"

namespace openride::houseads {
namespace {

using services::AdvertEventKind;

// Wraps fn so that it runs only if the object still exists, and holds the object for the length of
// the call. If it has gone, the call does nothing.
template <class Self, class Fn>
std::function<void()> whileAlive(const std::weak_ptr<Self>& weak, Fn fn) {
  return [weak, fn] {
    if (auto self = weak.lock()) fn(*self);
  };
}

}  // namespace

// ---- banner -----------------------------------------------------------------

void HouseBanner::load(const ads::AdvertRequest& request) {
  if (destroyed_ || !link_->live) return;
  std::weak_ptr<HouseBanner> weak = weak_from_this();
  fetchCreative(link_, unit_, request).then([weak](const Result<LoadedCreative>& loaded) {
    auto self = weak.lock();
    // Checked again because the banner may have been destroyed, or the layer removed, while the
    // fetch was running. In that case neither loaded nor failedToLoad is raised.
    if (!self || self->destroyed_ || !self->link_->live) return;
    if (!loaded) {
      if (self->failedToLoad) self->failedToLoad(ads::AdvertError{loaded.message()});
      return;
    }
    self->show(loaded.value());
  });
}

void HouseBanner::show(const LoadedCreative& creative) {
  // A repeated load would otherwise leave the previous banner's canvas on screen beneath the new
  // one.
  removeScreen();
  std::weak_ptr<HouseBanner> weak = weak_from_this();
  // The click handler outlives the creative passed in, so it takes its own copies of the id and
  // target.
  const std::string creativeId = creative.creative.id;
  const std::string target = creative.creative.target;
  screen_ = buildBanner(*link_->engine, size_, position_, creative.picture, creative.creative.title,
                        whileAlive(weak, [creativeId, target](HouseBanner& b) {
                          if (b.clicked) b.clicked();
                          b.link_->report(b.unit_, creativeId, AdvertEventKind::Click);
                          b.link_->openTarget(target);
                        }));
  // Counted for each creative put on screen, so a banner that loads three times successfully
  // reports three impressions.
  link_->report(unit_, creativeId, AdvertEventKind::Impression);
  if (loaded) loaded();
  if (impression) impression();
}

void HouseBanner::destroy() {
  // Final: later loads return at once, and a fetch already under way finds the flag and shows
  // nothing.
  destroyed_ = true;
  removeScreen();
}

void HouseBanner::removeScreen() {
  if (SceneObject* s = screen_.get(); s && link_->live) link_->engine->destroy(*s);
  screen_ = nullptr;
}

// ---- full screen ------------------------------------------------------------

std::string FullScreenState::describe() const {
  return "house advert " + loaded_.creative.id + " (" + loaded_.creative.kind + ", " + loaded_.creative.title +
         ") for " + unit_;
}

void FullScreenState::show(const std::weak_ptr<ads::FullScreenAdvert>& self, bool rewarded,
                           std::function<void()> onWatched) {
  // The failure is raised through post, after show() has returned. With the layer gone post drops
  // it, so the caller hears showFailed only for an advert already shown or destroyed.
  if (!canShow()) {
    const char* why = stage_ == Stage::Destroyed ? "the advert was destroyed" : "the advert was shown already";
    link_->post(whileAlive(self, [why](ads::FullScreenAdvert& a) {
      if (a.events.showFailed) a.events.showFailed(ads::AdvertError{why});
    }));
    return;
  }
  // Set before the screen is built, so a second show() fails instead of putting up another screen.
  stage_ = Stage::Showing;
  const services::AdvertCreative& c = loaded_.creative;
  const std::string unit = unit_, creativeId = c.id, target = c.target;
  const LinkPtr link = link_;
  // The screen's buttons hold the advert while it shows, whoever else lets go of it.
  const std::shared_ptr<ads::FullScreenAdvert> keep = self.lock();
  FullScreenHandlers handlers;
  handlers.onClick = whileAlive(self, [link, unit, creativeId, target](ads::FullScreenAdvert& a) {
    if (a.events.clicked) a.events.clicked();
    link->report(unit, creativeId, AdvertEventKind::Click);
    link->openTarget(target);
  });
  // The captured this points into the advert that keep owns, so it stays valid as long as the
  // handler does. The stage test makes a second press of the close button do nothing. Advert,
  // screen and handler hold one another until the screen is removed, which is what breaks the
  // circle.
  handlers.onClose = [this, keep] {
    if (stage_ != Stage::Showing) return;
    stage_ = Stage::Done;
    removeScreen();
    // Held until its closed event has run: nothing else may hold it by then.
    link_->post([keep] {
      if (keep->events.closed) keep->events.closed();
    });
  };
  handlers.onFinished = [keep, onWatched = std::move(onWatched)] {
    if (onWatched) onWatched();
  };
  screen_ = buildFullScreen(*link_->engine, loaded_.picture, c.title, static_cast<float>(c.seconds), rewarded,
                            std::move(handlers));
  link_->report(unit_, creativeId, AdvertEventKind::Impression);
  const ads::AdvertValue value{c.valueMicros, "BRL"};
  // Posted as one function, so the three events run in this order after show() has returned.
  link_->post(whileAlive(self, [value](ads::FullScreenAdvert& a) {
    if (a.events.opened) a.events.opened();
    if (a.events.impression) a.events.impression();
    if (a.events.paid) a.events.paid(value);
  }));
}

void FullScreenState::destroy() {
  // The request is not remembered: the advert goes on to Done when closed, not to Destroyed.
  if (stage_ == Stage::Showing) return;  // it ends when the player closes it
  stage_ = Stage::Destroyed;
  removeScreen();
}

void FullScreenState::removeScreen() {
  // A shared advert can outlive the engine (it is let go at exit): then its screen is gone
  // with the scene, and even looking its reference up would read freed tables.
  if (link_->live) {
    if (SceneObject* s = screen_.get()) link_->engine->destroy(*s);
  }
  screen_ = nullptr;
}

void HouseInterstitial::show() {
  // Needs the advert to be owned by a shared_ptr; otherwise shared_from_this throws
  // std::bad_weak_ptr.
  std::weak_ptr<ads::FullScreenAdvert> self = shared_from_this();
  state_.show(self, false, nullptr);
}

void HouseRewarded::show(std::function<void(const ads::AdvertReward&)> onReward) {
  std::weak_ptr<ads::FullScreenAdvert> self = shared_from_this();
  std::weak_ptr<HouseRewarded> me = shared_from_this();
  // Runs when the countdown ends, not when the advert is closed: closing a 15 second advert after
  // 10 seconds reports and grants nothing. The reward is reported first and the caller's onReward
  // follows in a later post.
  state_.show(self, true, [me, onReward = std::move(onReward)] {
    auto r = me.lock();
    if (!r) return;
    r->link_->report(r->unit_, r->creativeId_, AdvertEventKind::Reward);
    if (onReward) r->link_->post([onReward] { onReward(ads::AdvertReward{kRewardType, 1}); });
  });
}

}  // namespace openride::houseads

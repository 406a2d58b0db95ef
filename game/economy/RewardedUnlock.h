#pragma once
// A reward button's link to the rewarded advert: what the reward gives is
// `onReward`, wired in the scene (unlock the bike on display, confirm the
// backpack on show, ...). Pressing the button calls Offer, which starts the
// placement's reward flow and marks this unlock as the one waiting. The
// placement's reward event calls Grant on the unlocks; only the waiting one
// gives its reward, once. Without a placement in the scene Offer grants
// nothing: a reward is never given without the advert's say-so.
#include "core/reflect/Event.h"
#include "core/scene/Component.h"

namespace openride::economy {

class RewardedUnlock : public Component {
 public:
  OPENRIDE_COMPONENT(RewardedUnlock)

  /// What the reward gives (scene-wired).
  Event<> onReward;

  template <class F>
  void describe(F& f) {
    f("onReward", onReward);
  }

  void onCreate() override;

  /// Bound to the reward button: asks the placement for a rewarded advert.
  void Offer();
  /// The hook for the placement's reward event: gives the reward if this
  /// unlock is the one waiting for it.
  void Grant();
  /// The hook for code that holds no reference to an unlock: grants the one
  /// waiting in the current scene, if any; true when one was granted.
  static bool grantWaiting();
  /// grantWaiting() for a scene binding: the rewarded placement's reward event calls it.
  void GrantWaiting() { grantWaiting(); }

  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
};

}  // namespace openride::economy

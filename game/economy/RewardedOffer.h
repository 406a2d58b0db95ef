#pragma once
// How the economy reaches the rewarded advert placement without knowing its
// type: by the operations every placement offers. The shops, when money is
// short, offer the advert as a plain show followed by a new load; showing it
// that way grants nothing. A scene without a placement (every scene, until
// the adverts are in) finds none, and the offer does nothing.
#include "core/scene/Component.h"

namespace openride::economy {

/// Operation names of the rewarded placement that this file relies on.
inline constexpr const char* kShowRewardedAd = "ShowRewardedAdVoid";
inline constexpr const char* kLoadRewardedAd = "LoadRewardedAd";
/// The placement's reward flow with waiting, which ends in its reward event.
inline constexpr const char* kRewardedAdWithReward = "LoadAD";

/// The first live component of the current engine's scenes that answers
/// `operationName`; null when there is none.
Component* findComponentWithOperation(const char* operationName);
/// The rewarded placement: the first component offering the show operation.
Component* findRewardedPlacement();
/// Shows the placement's held advert, then loads the next; false (and a log
/// line) when `placement` is absent.
bool offerRewardedAd(Component* placement);

}  // namespace openride::economy

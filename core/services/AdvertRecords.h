#pragma once
// The house adverts as the services hand them out: one creative per filled
// request, and the events the game reports back for the unit's counts.
#include <cstdint>
#include <string>

namespace openride::services {

/// One ad request. `nonPersonalised` is the player's recorded refusal ("npa" = 1):
/// it goes with every request, and such a request never carries the player's token.
struct AdvertRequest {
  std::string unit;
  bool nonPersonalised = true;
};

struct AdvertCreative {
  std::string id;
  /// "banner", "interstitial" or "rewarded".
  std::string kind;
  std::string title;
  /// The picture's path on the services ("/v1/ads/pictures/NAME.png").
  std::string picturePath;
  /// Where a click takes the player.
  std::string target;
  /// Seconds a full-screen advert runs before it can be closed (rewarded: before the reward).
  int seconds = 0;
  /// What one impression is worth, in millionths of the currency unit.
  std::int64_t valueMicros = 0;
};

/// A request the services answered: a creative, or none to show (no fill).
struct AdvertFill {
  bool filled = false;
  AdvertCreative creative;
};

enum class AdvertEventKind { Impression, Click, Reward };

inline const char* advertEventName(AdvertEventKind kind) {
  switch (kind) {
    case AdvertEventKind::Impression: return "impression";
    case AdvertEventKind::Click: return "click";
    case AdvertEventKind::Reward: return "reward";
  }
  return "impression";
}

}  // namespace openride::services

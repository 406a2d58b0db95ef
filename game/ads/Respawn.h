#pragma once
// On the respawn button of the city: puts the local rider back on the bike
// and counts the respawns of a cycle of eight. The fourth shows an
// interstitial, the eighth a rewarded advert and starts a new cycle; the
// counter text and a warning icon tell the player what is coming.
#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "game/ads/Interstial.h"
#include "game/ads/Rewarded.h"

namespace openride::ads {

class Respawn : public Component {
 public:
  OPENRIDE_COMPONENT(Respawn)

  /// The rider animation component's registered type, reached by its name and
  /// its "Respawn" operation so this placement needs nothing of the rider's code.
  static constexpr const char* kRiderControllerType = "MotoAnimController";
  static constexpr const char* kRiderRespawnOperation = "Respawn";
  /// The respawns that show the interstitial and the rewarded advert.
  static constexpr int kInterstitialAt = 4;
  static constexpr int kRewardedAt = 8;
  /// The count at which the warning icon shows: the next respawn brings the interstitial.
  static constexpr int kWarningAt = 3;

  /// The local player's rider animation controller; found lazily.
  Ref<Component> mac;
  /// Respawns in the current cycle (0 to 7).
  int respawnCount = 0;
  /// Warning icon, shown while `respawnCount` is 3.
  Ref<SceneObject> icon;
  Ref<ads::Rewarded> Rewarded;
  Ref<ads::Interstial> Interstial;
  Ref<gui::Text> respawnCountText;

  template <class F>
  void describe(F& f) {
    f("icon", icon);
    f("respawnCountText", respawnCountText);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  void RespawnPlayer();
  void zeraRespawn() { respawnCount = 0; }

 private:
  void findLocalRider();
};

}  // namespace openride::ads

#pragma once
// The options panel: graphics quality, shadows, the mixer's volume, the
// control mode, opening and closing the panel (the banner advert makes way
// while it shows), the advert buttons, and a respawn at a spawn point.
#include "core/audio/AudioMixer.h"
#include "core/render/Light.h"
#include "core/scene/Component.h"
#include "game/ads/Banner.h"
#include "game/ads/Interstial.h"
#include "game/ads/Rewarded.h"

namespace openride::ui {

class OptionsMenu : public Component {
 public:
  OPENRIDE_COMPONENT(OptionsMenu)

  Ref<audio::AudioMixer> mixer;
  Ref<render::Light> light;
  Ref<SceneObject> configuracao;
  /// The scene's advert placements, found at start.
  Ref<ads::Banner> Banner;
  Ref<ads::Rewarded> Rewarded;
  Ref<ads::Interstial> Interstial;

  template <class F>
  void describe(F& f) {
    f("mixer", mixer);
    f("light", light);
    f("configuraçao", configuracao);
  }

  void onCreate() override;
  void onStart() override;

  /// Sets the mixer's exposed "Volume" to `volume` as it is (the slider's range is the parameter's unit, dB).
  void SetVolume(float volume);
  /// Quality levels: 0 is the best of the list, 2 the cheapest.
  void high();
  void Med();
  void low();
  void SetShadows(bool isOn);
  void SetMode(bool isJoystick);
  void Configabrir();
  void Confgfechar();
  void RESETT();
  void HideBanner();
  void ShowBanner();
  void ShowInterstitial();
  /// Shows the rewarded advert; this way of showing it grants nothing by itself.
  void Rewardeds();
  void Respawn(int at);
};

}  // namespace openride::ui

#pragma once
// A button's press and release sounds, never both at once: each cuts off
// whichever of them was started last.
#include "core/audio/AudioSource.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class ButtonSound : public Component {
 public:
  OPENRIDE_COMPONENT(ButtonSound)

  Ref<audio::AudioSource> buttonPressSound;
  Ref<audio::AudioSource> buttonReleaseSound;
  /// The one started last.
  Ref<audio::AudioSource> currentlyPlayingSound;

  template <class F>
  void describe(F& f) {
    f("buttonPressSound", buttonPressSound);
    f("buttonReleaseSound", buttonReleaseSound);
  }

  void PlayButtonPressSound() { playAlone(buttonPressSound); }
  void PlayButtonReleaseSound() { playAlone(buttonReleaseSound); }

 private:
  void playAlone(const Ref<audio::AudioSource>& sound);
};

}  // namespace openride::vehicle_fx

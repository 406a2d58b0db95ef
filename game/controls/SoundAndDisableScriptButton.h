#pragma once
// A button that plays a sound for as long as it is held: the clip starts
// again each time it ends and stops as soon as the finger lifts (a horn).
#include <string>

#include "core/audio/AudioSource.h"
#include "core/gui/Button.h"
#include "core/scene/Component.h"
#include "game/controls/PointerListeners.h"

namespace openride::controls {

class SoundAndDisableScriptButton : public Component {
 public:
  OPENRIDE_COMPONENT(SoundAndDisableScriptButton)

  /// The button it sits with; kept for the scene files, presses come through the pointer.
  Ref<gui::Button> button;
  /// The source that plays the sound.
  Ref<audio::AudioSource> audioSource;
  /// WAV file (under the content folder) played while held.
  std::string audioClip;
  /// A finger holds the button.
  bool isPressed = false;

  template <class F>
  void describe(F& f) {
    f("button", button);
    f("audioSource", audioSource);
    f("audioClip", audioClip);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override { pointer_.stop(); }
  void OnPointerDown() { isPressed = true; }
  void OnPointerUp() { isPressed = false; }

 private:
  PointerListeners pointer_;
};

}  // namespace openride::controls

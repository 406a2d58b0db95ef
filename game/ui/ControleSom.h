#pragma once
// The volume slider of one audio source, kept in the preferences.
#include "core/audio/AudioSource.h"
#include "core/gui/Slider.h"
#include "core/scene/Component.h"

namespace openride::ui {

class ControleSom : public Component {
 public:
  OPENRIDE_COMPONENT(ControleSom)

  static constexpr const char* VolumePrefKey = "volumePreference";

  Ref<gui::Slider> volumeSom;
  Ref<audio::AudioSource> soundMaster;

  template <class F>
  void describe(F& f) {
    f("volumeSom", volumeSom);
    f("soundMaster", soundMaster);
  }

  void onStart() override;
  void onDestroy() override;
  void OnVolumeChange(float value);

 private:
  int listener_ = 0;
};

}  // namespace openride::ui

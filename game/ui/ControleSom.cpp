#include "game/ui/ControleSom.h"

#include "core/prefs/Preferences.h"

namespace openride::ui {

using prefs::Preferences;

// Nothing is stored until the player moves the slider; the subscription comes
// after the first value so that showing it writes nothing.
void ControleSom::onStart() {
  if (!requireFields({{"volumeSom", volumeSom}, {"soundMaster", soundMaster}})) return;
  if (Preferences::hasKey(VolumePrefKey)) {
    float v = Preferences::getFloat(VolumePrefKey);
    volumeSom->setValue(v);
    soundMaster->setVolume(v);
  } else {
    volumeSom->setValue(soundMaster->volume);
  }
  listener_ = volumeSom->onValueChanged.addListener([this](float v) { OnVolumeChange(v); });
}

void ControleSom::onDestroy() {
  if (volumeSom && listener_) volumeSom->onValueChanged.removeListener(listener_);
}

void ControleSom::OnVolumeChange(float value) {
  soundMaster->setVolume(value);
  Preferences::setFloat(VolumePrefKey, value);
  Preferences::save();
}

}  // namespace openride::ui

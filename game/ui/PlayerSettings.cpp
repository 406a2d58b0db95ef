/*
 * Reads the saved render distance into the slider at start; slider changes come back through
 * SetRenderDistance, which limits, saves and applies them.
 */
#include "game/ui/PlayerSettings.h"

#include "core/prefs/Preferences.h"
#include "core/render/Camera.h"

namespace openride::ui {

void PlayerSettings::onCreate() {
  defineOperation("OnRenderDistanceChanged", &PlayerSettings::OnRenderDistanceChanged);
}

// Setting the slider raises its value-changed event, whose binding stores and applies the value.
void PlayerSettings::onStart() {
  if (renderDistanceSlider) renderDistanceSlider->setValue(GetRenderDistance());
}

float PlayerSettings::GetRenderDistance() const {
  // With nothing saved yet, the largest distance is used.
  return prefs::Preferences::getFloat(kRenderDistanceKey, maxRenderDistance);
}

void PlayerSettings::SetRenderDistance(float value) {
  // Limiting comes before saving: with bounds 100 and 1000, a value of 50 is stored and applied as
  // 100.
  if (value < minRenderDistance) value = minRenderDistance;
  if (value > maxRenderDistance) value = maxRenderDistance;
  prefs::Preferences::setFloat(kRenderDistanceKey, value);
  ApplyRenderDistance(value);
}

void PlayerSettings::ApplyRenderDistance(float value) {
  if (render::Camera* camera = render::Camera::main()) camera->setFarClip(value);
}

}  // namespace openride::ui

#pragma once
// The render-distance slider: how far the main camera draws, kept in the preferences.
#include "core/gui/Slider.h"
#include "core/scene/Component.h"

namespace openride::ui {

class PlayerSettings : public Component {
 public:
  OPENRIDE_COMPONENT(PlayerSettings)

  static constexpr const char* kRenderDistanceKey = "RenderDistance";

  Ref<gui::Slider> renderDistanceSlider;
  float minRenderDistance = 100.0f;
  float maxRenderDistance = 1000.0f;

  template <class F>
  void describe(F& f) {
    f("renderDistanceSlider", renderDistanceSlider);
    f("minRenderDistance", minRenderDistance);
    f("maxRenderDistance", maxRenderDistance);
  }

  void onCreate() override;
  void onStart() override;
  float GetRenderDistance() const;
  void OnRenderDistanceChanged(float value) { SetRenderDistance(value); }
  void SetRenderDistance(float value);
  /// The main camera's far clip (metres).
  void ApplyRenderDistance(float value);
};

}  // namespace openride::ui

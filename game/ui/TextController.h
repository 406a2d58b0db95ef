#pragma once
// Shows a slider's value on the text element of its own object.
#include "core/gui/Slider.h"
#include "core/scene/Component.h"

namespace openride::ui {

class TextController : public Component {
 public:
  OPENRIDE_COMPONENT(TextController)

  Ref<gui::Slider> slider;

  template <class F>
  void describe(F& f) {
    f("slider", slider);
  }

  void onStart() override;
  void onUpdate() override;

  /// The slider's value as the label shows it.
  static std::string formatValue(float value);
};

}  // namespace openride::ui

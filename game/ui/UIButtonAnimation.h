#pragma once
// The "pop" of a pressed button: its object grows to `targetScale` of its
// starting size over `animationDuration` game seconds and stays there.
#include "core/gui/Button.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::ui {

class UIButtonAnimation : public Component {
 public:
  OPENRIDE_COMPONENT(UIButtonAnimation)

  Ref<gui::Button> button;
  bool isAnimating = false;
  float animationDuration = 0.1f;
  float targetScale = 1.2f;
  Vec3 originalScale{1, 1, 1};

  template <class F>
  void describe(F& f) {
    f("animationDuration", animationDuration);
    f("targetScale", targetScale);
  }

  void onCreate() override { defineOperation("AnimateButton", &UIButtonAnimation::AnimateButton); }
  void onStart() override;
  void onDestroy() override;
  void AnimateButton();

 private:
  Routine scaleTo(Vec3 from, Vec3 to, float duration);
  int listener_ = 0;
};

}  // namespace openride::ui

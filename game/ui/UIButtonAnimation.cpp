/*
 * Listens for clicks on its own object's button and runs a routine that scales the object up,
 * ignoring presses while one is running.
 */
#include "game/ui/UIButtonAnimation.h"

#include <algorithm>

#include "core/scene/Transform.h"
#include "core/time/Time.h"

namespace openride::ui {

void UIButtonAnimation::onStart() {
  button = Ref<gui::Button>(component<gui::Button>());
  originalScale = transform().localScale();
  // The listener captures this, so onDestroy has to remove it.
  if (button) listener_ = button->onClick.addListener([this] { AnimateButton(); });
}

void UIButtonAnimation::onDestroy() {
  if (button && listener_) button->onClick.removeListener(listener_);
}

void UIButtonAnimation::AnimateButton() {
  if (isAnimating) return;
  isAnimating = true;
  // The goal comes from the starting scale, so repeated presses do not compound: 1 becomes 1.2 and
  // stays 1.2.
  startRoutine(scaleTo(transform().localScale(), originalScale * targetScale, animationDuration));
}

// Game time: a press during a pause waits for play to resume.
Routine UIButtonAnimation::scaleTo(Vec3 from, Vec3 to, float duration) {
  const double start = Time::now();
  while (Time::now() < start + duration) {
    float t = duration > 0 ? std::clamp(static_cast<float>((Time::now() - start) / duration), 0.f, 1.f) : 1.f;
    transform().setLocalScale(from + (to - from) * t);
    co_await NextFrame{};
  }
  // The last frame may fall short of the goal, so it is set exactly.
  transform().setLocalScale(to);
  isAnimating = false;
}

}  // namespace openride::ui

/*
 * Hides the banner at start and again after a delay, and leaves one randomly picked screen active.
 */
#include "game/ui/ScreensRandomizer.h"

#include <random>

namespace openride::ui {

void ScreensRandomizer::onStart() {
  hid();
  invoke("hid", 1);
  if (Telas.empty()) return;
  static std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive, hence the minus one; an empty set has already returned, as it would
  // give an invalid range.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(Telas.size()) - 1);
  shown_ = pick(random);
  for (Ref<SceneObject>& screen : Telas) {
    if (screen) screen->setActive(false);
  }
  if (Telas[static_cast<std::size_t>(shown_)]) Telas[static_cast<std::size_t>(shown_)]->setActive(true);
}

void ScreensRandomizer::hid() {
  if (banner) banner->HideBanner();
}

}  // namespace openride::ui

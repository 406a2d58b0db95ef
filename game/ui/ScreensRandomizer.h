#pragma once
// Shows one screen of a set, picked at random each time the scene starts.
#include <vector>

#include "core/scene/Component.h"
#include "game/ads/Banner.h"

namespace openride::ui {

class ScreensRandomizer : public Component {
 public:
  OPENRIDE_COMPONENT(ScreensRandomizer)

  std::vector<Ref<SceneObject>> Telas;
  /// The banner advert kept hidden while the screen shows.
  Ref<ads::Banner> banner;

  template <class F>
  void describe(F& f) {
    f("Telas", Telas);
    f("banner", banner);
  }

  void onCreate() override { defineOperation("hid", &ScreensRandomizer::hid); }
  void onStart() override;
  /// Hides the banner advert (again: it may have come back while the screen showed).
  void hid();
  /// The screen shown by the last start (-1 before it, or with no screens).
  int shown() const { return shown_; }

 private:
  int shown_ = -1;
};

}  // namespace openride::ui

#pragma once
// Pause and resume with the P key: game time stops, real time goes on.
#include "core/scene/Component.h"

namespace openride::ui {

class GameController : public Component {
 public:
  OPENRIDE_COMPONENT(GameController)

  bool isPaused = false;

  template <class F>
  void describe(F& f) {
    f("isPaused", isPaused);
  }

  void onCreate() override { defineOperation("TogglePause", &GameController::TogglePause); }
  void onStart() override;
  void onUpdate() override;
  void TogglePause();
};

}  // namespace openride::ui

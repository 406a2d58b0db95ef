#include "game/ui/GameController.h"

#include "core/input/Input.h"
#include "core/log/Log.h"
#include "core/time/Time.h"

namespace openride::ui {

// A scene left paused must not start the next one paused.
void GameController::onStart() { Time::setScale(1); }

void GameController::onUpdate() {
  if (input::Input::keyDown(input::Key::P)) TogglePause();
}

void GameController::TogglePause() {
  isPaused = !isPaused;
  if (isPaused) {
    Time::setScale(0);
    log::debug("Jogo pausado");
  } else {
    Time::setScale(1);
    log::debug("Jogo despausado");
  }
}

}  // namespace openride::ui

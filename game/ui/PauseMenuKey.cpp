/*
 * Tracks in pausedHere_ whether this component opened the panel, so that a pause made elsewhere is
 * not ended by it.
 */
#include "game/ui/PauseMenuKey.h"

#include "core/input/Input.h"

namespace openride::ui {

void PauseMenuKey::onStart() { requireFields({{"gameController", gameController}, {"options", options}}); }

bool PauseMenuKey::panelShown() const { return options->configuracao && options->configuracao->isActiveOwn(); }

void PauseMenuKey::onUpdate() {
  if (input::Input::keyDown(input::Key::Escape)) {
    if (pausedHere_) {
      options->Confgfechar();
    } else {
      options->Configabrir();
      // TogglePause flips the state, so calling it on an already paused game would resume it.
      if (!gameController->isPaused) gameController->TogglePause();
      pausedHere_ = true;
      // Leaves the closed-panel check to the next update.
      return;
    }
  }
  // The panel's own close button resumes too.
  if (pausedHere_ && !panelShown()) {
    if (gameController->isPaused) gameController->TogglePause();
    pausedHere_ = false;
  }
}

}  // namespace openride::ui

/*
 * Polls for Escape in its update and quits through SairDoJogo, the same method that is registered
 * as an operation.
 */
#include "game/ui/FecharJogo.h"

#include "core/input/Application.h"
#include "core/input/Input.h"
#include "core/log/Log.h"

namespace openride::ui {

void FecharJogo::onUpdate() {
  if (input::Input::keyDown(input::Key::Escape)) SairDoJogo();
}

void FecharJogo::SairDoJogo() {
  log::debug("Saiu do jogo");
  input::Application::quit();
}

}  // namespace openride::ui

#pragma once
// Desktop convention: Escape opens the options panel and pauses the game, and
// Escape again (or closing the panel) resumes it.
#include "core/scene/Component.h"
#include "game/ui/GameController.h"
#include "game/ui/OptionsMenu.h"

namespace openride::ui {

class PauseMenuKey : public Component {
 public:
  OPENRIDE_COMPONENT(PauseMenuKey)

  Ref<GameController> gameController;
  Ref<OptionsMenu> options;

  template <class F>
  void describe(F& f) {
    f("gameController", gameController);
    f("options", options);
  }

  void onStart() override;
  void onUpdate() override;

 private:
  bool panelShown() const;
  bool pausedHere_ = false;
};

}  // namespace openride::ui

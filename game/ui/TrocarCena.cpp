#include "game/ui/TrocarCena.h"

#include "core/scene/Engine.h"

namespace openride::ui {

void TrocarCena::onCreate() {
  defineOperation("SwitchScene", &TrocarCena::SwitchScene);
  defineOperation("sena", &TrocarCena::sena);
}

// The banner is hidden here once the banner placement exists.
void TrocarCena::SwitchScene() { invoke("sena", 1); }

void TrocarCena::sena() { Engine::current().scenes().load("CenaPlay"); }

}  // namespace openride::ui

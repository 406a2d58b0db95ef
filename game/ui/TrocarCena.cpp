/*
 * Splits the scene change in two: SwitchScene schedules sena and hides the banner, and the delayed
 * sena does the loading.
 */
#include "game/ui/TrocarCena.h"

#include "core/scene/Engine.h"

namespace openride::ui {

void TrocarCena::onCreate() {
  defineOperation("SwitchScene", &TrocarCena::SwitchScene);
  defineOperation("sena", &TrocarCena::sena);
}

void TrocarCena::onStart() { Banner = Engine::current().findFirst<ads::Banner>(); }

void TrocarCena::SwitchScene() {
  invoke("sena", 1);
  if (Banner) Banner->HideBanner();
}

void TrocarCena::sena() { Engine::current().scenes().load("CenaPlay"); }

}  // namespace openride::ui

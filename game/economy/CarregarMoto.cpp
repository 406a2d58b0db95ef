#include "game/economy/CarregarMoto.h"

#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/economy/SelectMoto.h"

namespace openride::economy {

namespace {
constexpr int kMenuSceneIndex = 1;
}  // namespace

void CarregarMoto::onCreate() {
  defineOperation("SelectCharacter", &CarregarMoto::SelectCharacter);
  defineOperation("MENU", &CarregarMoto::MENU);
}

void CarregarMoto::onStart() {
  selectedBikeIndex = prefs::Preferences::getInt(SelectMoto::kRiddenBikeKey, 0);
  // A stored bike beyond the list (the list shrank) rides the first bike.
  if (selectedBikeIndex < 0 || selectedBikeIndex >= static_cast<int>(bike.size())) selectedBikeIndex = 0;
  SelectCharacter(selectedBikeIndex);
}

void CarregarMoto::SelectCharacter(int index) {
  for (const Ref<SceneObject>& model : bike) {
    if (SceneObject* o = model.get()) o->setActive(false);
  }
  if (index < 0 || index >= static_cast<int>(bike.size())) return;
  if (SceneObject* o = bike[index].get()) o->setActive(true);
}

void CarregarMoto::MENU() { Engine::current().scenes().load(kMenuSceneIndex); }

}  // namespace openride::economy

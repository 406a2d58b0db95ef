#include "game/economy/CarregarMoto.h"

#include "core/prefs/CheckedRead.h"
#include "core/scene/Engine.h"
#include "game/economy/ShowOneItem.h"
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
  // A stored bike the list does not have (it shrank, or the store is damaged) shows the first.
  selectedBikeIndex = prefs::readIndex(SelectMoto::kRiddenBikeKey, static_cast<int>(bike.size()));
  SelectCharacter(selectedBikeIndex);
}

void CarregarMoto::SelectCharacter(int index) { showOnlyItem(bike, index); }

void CarregarMoto::MENU() { Engine::current().scenes().load(kMenuSceneIndex); }

}  // namespace openride::economy

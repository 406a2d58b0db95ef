/*
 * Handles two separate backpacks. The chosen one is shown by SelectCharacter, which startWearing
 * receives as a callback; the delivery one follows a flag that two operations set and each update
 * applies to the model.
 */
#include "game/economy/CarrMochila.h"

#include "game/economy/OutfitWear.h"
#include "game/economy/ShowOneItem.h"

namespace openride::economy {

void CarrMochila::onCreate() {
  defineOperation("SelectCharacter", &CarrMochila::SelectCharacter);
  defineOperation("ATIVAMOCRILA", &CarrMochila::ATIVAMOCRILA);
  defineOperation("DESATIVAMOCRILA", &CarrMochila::DESATIVAMOCRILA);
}

void CarrMochila::onStart() {
  startWearing(*this, selectedMochilasIndex, kKey, static_cast<int>(Mochilas.size()),
               [this](int i) { SelectCharacter(i); });
}

void CarrMochila::onUpdate() {
  SceneObject* box = mocshilaentrega.get();
  if (!box) return;
  // A flag other than 0 or 1 leaves the model as it stands.
  if (mochilaentrega == 0) box->setActive(false);
  else if (mochilaentrega == 1) box->setActive(true);
}

void CarrMochila::SelectCharacter(int index) { showOnlyItem(Mochilas, index); }

}  // namespace openride::economy

/*
 * Dresses the rider in the helmet held by the replicated index: startWearing fills it from the
 * owner's stored choice and calls SelectCharacter at start and on each change.
 */
#include "game/economy/MeusCapacetes.h"

#include "game/economy/OutfitWear.h"
#include "game/economy/ShowOneItem.h"

namespace openride::economy {

void MeusCapacetes::onCreate() { defineOperation("SelectCharacter", &MeusCapacetes::SelectCharacter); }

void MeusCapacetes::onStart() {
  startWearing(*this, selectedCapacetesIndex, kKey, static_cast<int>(Capacetes.size()),
               [this](int i) { SelectCharacter(i); });
}

void MeusCapacetes::SelectCharacter(int index) { showOnlyItem(Capacetes, index); }

}  // namespace openride::economy

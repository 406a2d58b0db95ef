/*
 * Copies both balances of the current wallet into their texts each frame, and leaves the texts as
 * they are while no wallet exists.
 */
#include "game/economy/WalletReadout.h"

#include <string>

#include "game/economy/DinheiroCarteira.h"

namespace openride::economy {

void WalletReadout::onUpdate() {
  DinheiroCarteira* wallet = DinheiroCarteira::dinheiro.get();
  if (!wallet) return;
  if (gui::Text* t = moneyText.get()) t->setText(std::to_string(wallet->money));
  if (gui::Text* t = diamondsText.get()) t->setText(std::to_string(wallet->diamantes));
}

}  // namespace openride::economy

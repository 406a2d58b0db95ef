/*
 * Hands the wallet, shop, garage and outfit component types to the component registry in one call.
 * Each type is named by hand, so a new one needs its header included and its own line here.
 */
#include "game/economy/EconomyComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/economy/CarrMochila.h"
#include "game/economy/CarregarMoto.h"
#include "game/economy/DinheiroCarteira.h"
#include "game/economy/LOJA.h"
#include "game/economy/Link.h"
#include "game/economy/Loja_Botao.h"
#include "game/economy/MeusCapacetes.h"
#include "game/economy/NameSelect.h"
#include "game/economy/OutfitSelector.h"
#include "game/economy/RewardedUnlock.h"
#include "game/economy/SelectMoto.h"
#include "game/economy/TrousersWearer.h"
#include "game/economy/WalletReadout.h"
#include "game/economy/abrirPortaMala.h"
#include "game/economy/lojaskins.h"

namespace openride {

void registerEconomyComponents() {
  using namespace economy;
  registerComponent<SelectMoto>();
  registerComponent<Link>();
  registerComponent<CarregarMoto>();
  registerComponent<DinheiroCarteira>();
  registerComponent<WalletReadout>();
  registerComponent<LOJA>();
  registerComponent<Loja_Botao>();
  registerComponent<abrirPortaMala>();
  registerComponent<lojaskins>();
  registerComponent<NameSelect>();
  registerComponent<RewardedUnlock>();
  // This type and the next three have no include that bears their name; they come in through one
  // of the other headers above, so an include that looks unused may still be needed by these
  // lines.
  registerComponent<SelttMochila>();
  registerComponent<Seltcalsa>();
  registerComponent<SelecMeusCapacetes>();
  registerComponent<BermudasCalças>();
  registerComponent<CarrMochila>();
  registerComponent<MeusCapacetes>();
  registerComponent<TrousersWearer>();
}

}  // namespace openride

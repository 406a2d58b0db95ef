/*
 * Runs the buy and use buttons of a car showroom. The showroom reports the car on show through
 * refresh, and comprar and Usar then act on that stored id. Ownership is asked of LOJA, money of
 * DinheiroCarteira, and the chosen car goes to the preferences. comprar reaches the first two
 * through their static references, while Usar goes through the cached showroom.
 */
#include "game/economy/Loja_Botao.h"

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/economy/DinheiroCarteira.h"
#include "game/economy/LOJA.h"
#include "game/economy/RewardedOffer.h"

namespace openride::economy {

using prefs::Preferences;

Ref<Loja_Botao> Loja_Botao::btn_loja;

namespace {
void setShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.get()) o->setActive(shown);
}
}  // namespace

void Loja_Botao::onCreate() {
  btn_loja = Ref<Loja_Botao>(this);
  defineOperation("comprar", &Loja_Botao::comprar);
  defineOperation("Usar", &Loja_Botao::Usar);
}

void Loja_Botao::onStart() { Rewarded = Ref<Component>(findRewardedPlacement()); }

LOJA* Loja_Botao::showroom() {
  // Searches only while the reference is empty, so a showroom once found is reused.
  if (!loja) loja = Ref<LOJA>(Engine::current().findFirst<LOJA>(true));
  return loja.get();
}

void Loja_Botao::refresh(int carroAtual) {
  id = carroAtual;
  LOJA* live = LOJA::save.get();
  // Without a live showroom nothing counts as owned, and the buy button shows.
  const bool owned = live && live->verificar(id);
  setShown(_BTN_COMPRAR, !owned);
  setShown(btn_usar, owned);
}

void Loja_Botao::comprar() {
  LOJA* live = LOJA::save.get();
  DinheiroCarteira* wallet = DinheiroCarteira::dinheiro.get();
  if (!live || !wallet) {
    log::warn("Loja_Botao.comprar: no ", live ? "wallet" : "showroom", " in this scene; nothing is bought");
    return;
  }
  // With 3 prices, ids 0 to 2 pass; this guards the indexing of valores below.
  if (id < 0 || id >= static_cast<int>(live->valores.size())) {
    log::error("Loja_Botao.comprar: car ", id, " has no price in LOJA.valores; it is not for sale");
    return;
  }
  const int price = live->valores[id];
  // A negative price would pay the buyer; a second buy would charge twice.
  if (price < 0) {
    log::error("Loja_Botao.comprar: car ", id, " has the negative price ", price, "; it is not for sale");
    return;
  }
  if (live->verificar(id)) {
    log::debug("carro ", id, " ja comprado");
    return;
  }
  if (wallet->VerificarSeTemDinheiro(price)) {
    wallet->Dinheiro(-price);
    setShown(_BTN_COMPRAR, false);
    live->salvar(id);
    setShown(btn_usar, true);
    log::debug("comprei");
    return;
  }
  // Reached only when the wallet is short; the purchase is not retried here, so the player must
  // press buy again.
  offerRewardedAd(Rewarded.get());
  log::debug("sem dinheiro");
}

void Loja_Botao::Usar() {
  LOJA* shop = showroom();
  // Ownership is checked here too, so a call made while the use button is hidden stores nothing.
  if (!shop || !shop->verificar(id)) {
    log::warn("Loja_Botao.Usar: car ", id, " is not owned; nothing is used");
    return;
  }
  Preferences::setInt(kChosenCarKey, id);
  const int chosen = Preferences::getInt(kChosenCarKey, 0);
  if (chosen >= 0 && chosen < shop->carCount()) Preferences::setString(kChosenCarNameKey, shop->carros[chosen].name);
  log::debug("usei o carro : ", id);
}

}  // namespace openride::economy

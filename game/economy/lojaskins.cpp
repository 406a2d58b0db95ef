/*
 * Sells skins by index and remembers each sale under that skin's own preferences key. saveSkin
 * checks the price, then ownership, then funds, and only a request that passes all three takes
 * money and stores the owned value. Atualizar rereads the stored values, so it has to run after a
 * write for the shop's objects to match.
 */
#include "game/economy/lojaskins.h"

#include <cmath>
#include <string>

#include "core/log/Log.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"
#include "game/economy/DinheiroCarteira.h"
#include "game/economy/RewardedOffer.h"

namespace openride::economy {

using prefs::Preferences;

void lojaskins::onCreate() {
  defineOperation("saveSkin", &lojaskins::saveSkin);
  defineOperation("Atualizar", &lojaskins::Atualizar);
  defineOperation("DeletarSaveSkin", &lojaskins::DeletarSaveSkin);
}

void lojaskins::onStart() {
  AdsControllerSt = Ref<Component>(findRewardedPlacement());
  Atualizar();
}

bool lojaskins::owned(int id) const {
  return prefs::readText(Preferences::indexedKey(kOwnedKey, id)) == kOwnedValue;
}

void lojaskins::Atualizar() {
  for (int i = 0; i < static_cast<int>(skins.size()); ++i) {
    // An empty slot is skipped but keeps its index, so the skins after it still match their keys
    // and prices.
    if (SceneObject* o = skins[i].get()) o->setActive(!owned(i));
  }
}

std::optional<int> lojaskins::priceOf(int id) const {
  if (id < 0 || id >= static_cast<int>(custodointem.size())) return std::nullopt;
  const double price = std::ceil(static_cast<double>(custodointem[id]));
  // Tested before the cast, because converting a NaN, an infinity or a value beyond int is
  // undefined. A price of 99.2 arrives here as 100.
  if (!std::isfinite(price) || price < 0 || price > 2147483647.0) return std::nullopt;
  return static_cast<int>(price);
}

void lojaskins::saveSkin(int id) {
  const std::optional<int> price = priceOf(id);
  if (!price) {
    log::error("lojaskins.saveSkin: skin ", id, " has no usable price in custodointem; it is not for sale");
    return;
  }
  if (owned(id)) {
    log::debug("skin ", id, " ja comprada");
    return;
  }
  DinheiroCarteira* wallet = DinheiroCarteira::dinheiro.get();
  if (!wallet || !wallet->VerificarSeTemDinheiro(*price)) {
    log::debug("nao tem dinheiro");
    Preferences::setString(kPendingRewardKey, kPendingRewardValue);
    Preferences::setInt(kPendingSkinKey, id);
    offerRewardedAd(AdsControllerSt.get());
    return;
  }
  // The wallet is given the price with a minus sign: -100 for a skin that costs 100.
  wallet->Dinheiro(-*price);
  Preferences::setString(Preferences::indexedKey(kOwnedKey, id), kOwnedValue);
  Atualizar();
  if (audio::AudioSource* sound = comprei.get()) sound->play();
  log::debug("comprou foi gasto dinheiro", *price);
}

void lojaskins::DeletarSaveSkin() {
  for (int i = 0; i < static_cast<int>(skins.size()); ++i) {
    // Overwriting is enough to take a skin back, since owned() accepts no value but kOwnedValue.
    Preferences::setString(Preferences::indexedKey(kOwnedKey, i), kResetValue);
    log::debug("skin ID:", i, " Foi Deletado");
  }
  Atualizar();
}

}  // namespace openride::economy

/*
 * Holds three balances in memory, loaded from the preferences at start. Money and diamonds change
 * through Dinheiro and Diamantes, which clamp the sum and store it straight away; both diamond
 * purchases pass spendDiamonds first, so a refused one changes nothing. Start also shows a stored
 * failure text before clearing its key.
 */
#include "game/economy/DinheiroCarteira.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/log/Log.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"

namespace openride::economy {

using prefs::Preferences;

Ref<DinheiroCarteira> DinheiroCarteira::dinheiro;

namespace {
/// `balance` + `valor`, held within 0..INT_MAX so neither a large reward nor
/// an unchecked spend can wrap the balance or take it below zero.
int addToBalance(int balance, int valor) {
  // Added in 64 bits because two ints can overflow one: 2147483647 + 200 is held at 2147483647,
  // and 100 + -250 gives -150, held at 0.
  const std::int64_t sum = static_cast<std::int64_t>(balance) + valor;
  return static_cast<int>(std::clamp<std::int64_t>(sum, 0, INT_MAX));
}
int loadBalance(const char* key) { return prefs::readIntInRange(key, 0, 0, INT_MAX); }
}  // namespace

void DinheiroCarteira::onCreate() {
  defineOperation("Dinheiro", &DinheiroCarteira::Dinheiro);
  defineOperation("Diamantes", &DinheiroCarteira::Diamantes);
  defineOperation("mony200", &DinheiroCarteira::mony200);
  defineOperation("trocadiamantes", &DinheiroCarteira::trocadiamantes);
  defineOperation("LiberarSkin", &DinheiroCarteira::LiberarSkin);
}

void DinheiroCarteira::onStart() {
  dinheiro = Ref<DinheiroCarteira>(this);
  money = loadBalance(kMoneyKey);
  diamantes = loadBalance(kDiamondsKey);
  ista = loadBalance(kIstaKey);
  showPendingError();
  // Cleared every time, so a failure is shown once and only once.
  Preferences::setString(kErrorKey, "");
}

void DinheiroCarteira::onUpdate() {
  // The fields are public, so a balance written below zero directly is lifted to 0 here; the
  // stored value is not touched.
  money = std::max(money, 0);
  ista = std::max(ista, 0);
  diamantes = std::max(diamantes, 0);
}

std::string DinheiroCarteira::errorMessageFor(const std::string& stored) {
  if (stored.find("salas está cheio") != std::string::npos)
    return "atingiu a capacidade maxima, tente entrar em outro Salas.";
  if (stored.find("join") != std::string::npos)
    return "Esse servidor não está mais funcionando, tente entrar em outros servidores mais abaixo da lista.";
  return stored;
}

void DinheiroCarteira::showPendingError() {
  const std::string stored = prefs::readText(kErrorKey);
  // Copied before the empty check, so a start with nothing pending also clears an old text.
  shownError = stored;
  if (stored.empty()) return;
  if (SceneObject* box = errorBox.get()) box->setActive(true);
  if (gui::Text* text = errorText.get()) text->setText(errorMessageFor(stored));
}

void DinheiroCarteira::Dinheiro(int valor) {
  money = addToBalance(money, valor);
  log::debug("comprou", valor);
  Preferences::setInt(kMoneyKey, money);
}

void DinheiroCarteira::Diamantes(int valor) {
  diamantes = addToBalance(diamantes, valor);
  log::debug("comprou", valor);
  Preferences::setInt(kDiamondsKey, diamantes);
}

void DinheiroCarteira::mony200() {
  // The live wallet may be another instance than this one; with none alive, nothing is paid.
  if (DinheiroCarteira* live = dinheiro.get()) live->Dinheiro(kFixedReward);
}

bool DinheiroCarteira::spendDiamonds(const char* operation, int valor) {
  // A negative amount would run the operation backwards and pay diamonds out.
  if (valor < 0) {
    log::warn("DinheiroCarteira.", operation, ": refused the negative amount ", valor);
    return false;
  }
  // An exact amount is enough: 50 held can pay 50 and leaves 0.
  if (diamantes < valor) {
    log::debug("nao tem dimaantes");
    return false;
  }
  // Negative amounts were refused above, so this negation cannot overflow.
  Diamantes(-valor);
  return true;
}

void DinheiroCarteira::trocadiamantes(int valor) {
  if (!spendDiamonds("trocadiamantes", valor)) return;
  // In 64 bits: a large exchange pays the most an int holds rather than wrapping.
  const std::int64_t paid = static_cast<std::int64_t>(valor) * kMoneyPerDiamond;
  // Paid only once the diamonds are gone: 30 diamonds give 300 money, while 300000000 would give
  // 3000000000 and pay 2147483647.
  Dinheiro(static_cast<int>(std::min<std::int64_t>(paid, INT_MAX)));
  log::debug("comprou;");
}

void DinheiroCarteira::LiberarSkin(int valor) {
  if (!spendDiamonds("LiberarSkin", valor)) return;
  if (SceneObject* lock = btn_bloquarParaUsarSkins.get()) lock->setActive(false);
  log::debug("comprou skins;");
}

}  // namespace openride::economy

#pragma once
// The wallet: the player's money and diamonds, kept in the preferences, with
// the checks and the add operations the shops use. The last started wallet
// is the live one (`dinheiro`), which the shops reach. It also shows, once,
// the reason a room was left that the connection code stored under "error".
//
// Balances never go below zero: a stored negative or damaged balance loads
// as 0 (with a warning), an add that would pass either end of an int stops
// there, and the exchange and the skin unlock refuse a negative amount,
// which would otherwise run them backwards and hand out diamonds.
#include <string>

#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class DinheiroCarteira : public Component {
 public:
  OPENRIDE_COMPONENT(DinheiroCarteira)

  /// Panel shown when a connection-failure text is pending.
  Ref<SceneObject> errorBox;
  /// The text inside errorBox.
  Ref<gui::Text> errorText;
  /// The live wallet: the last one started.
  static Ref<DinheiroCarteira> dinheiro;
  int money = 0;
  int diamantes = 0;
  /// Loaded and compared, never changed or stored.
  int ista = 0;
  /// The overlay that hides the skins until they are unlocked with diamonds.
  Ref<SceneObject> btn_bloquarParaUsarSkins;
  /// The failure text found under "error" at start (empty when none). The
  /// key is cleared as it is shown, so this is where the dump and scripts
  /// read what the player was told.
  std::string shownError;

  static constexpr const char* kMoneyKey = "money";
  static constexpr const char* kDiamondsKey = "diamantes";
  static constexpr const char* kIstaKey = "ista";
  static constexpr const char* kErrorKey = "error";
  /// Money for one diamond in the exchange.
  static constexpr int kMoneyPerDiamond = 10;
  /// What the fixed money reward adds.
  static constexpr int kFixedReward = 200;

  template <class F>
  void describe(F& f) {
    f("errorBox", errorBox);
    f("errorText", errorText);
    f("money", money);
    f("diamantes", diamantes);
    f("ista", ista);
    f("btn_bloquarParaUsarSkins", btn_bloquarParaUsarSkins);
    f("shownError", shownError);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  bool VerificarSeTemDinheiro(int valor) const { return money >= valor; }
  bool VerificarSeTemDiamantes(int valor) const { return diamantes >= valor; }
  bool VerificarSeTemista(int valor) const { return ista >= valor; }
  /// Adds `valor` to the money (negative to spend) and stores it at once.
  void Dinheiro(int valor);
  /// Adds `valor` to the diamonds and stores them at once.
  void Diamantes(int valor);
  /// The fixed money reward, paid into the live wallet.
  void mony200();
  /// Exchanges `valor` diamonds for ten times as much money.
  void trocadiamantes(int valor);
  /// Spends `valor` diamonds to lift the skin lock until the scene is loaded again.
  void LiberarSkin(int valor);

  /// The text the error box shows for a stored failure text.
  static std::string errorMessageFor(const std::string& stored);

 private:
  void showPendingError();
  /// Spends `valor` diamonds when they are held; false (and nothing spent) otherwise.
  bool spendDiamonds(const char* operation, int valor);
};

}  // namespace openride::economy

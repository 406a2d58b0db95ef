// The wallet on the real preferences: what it loads, what it shows once from
// "error", every add stored at once, the exchange and the skin unlock with
// their refusals, and balances that never go below zero or wrap.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/gui/Text.h"
#include "core/log/Log.h"
#include "core/prefs/CheckedRead.h"
#include "game/economy/DinheiroCarteira.h"
#include "tests/game/economy/EconomyFixture.h"

namespace openride::economy::test {
namespace {

using prefs::Preferences;

// Each call of wallet() stands for one load of the menu: the old wallet goes and a new one starts
// from whatever the preferences hold then. The pointers below belong to the latest call, so a
// reference kept from an earlier wallet() must not be used after the next one.
class WalletTest : public EconomyFixture {
 protected:
  /// A wallet with its error box and skin lock, started (one frame run).
  DinheiroCarteira& wallet() {
    // A frame runs between destroying the old wallet and building the new one, so the two are not
    // started side by side.
    if (current) {
      engine.destroy(current->object());
      frame();
    }
    SceneObject& root = object("Wallet");
    current = &root.addComponent<DinheiroCarteira>();
    // Created inactive, so finding it active later proves that the wallet opened it.
    errorBox = &object("errorBox", &root, false);
    errorText = &object("errorText", errorBox).addComponent<gui::Text>();
    skinLock = &object("btn_bloquarParaUsarSkins", &root);
    // The references are set before the frame below, because the wallet starts in that frame and
    // may need them at once.
    current->errorBox = Ref<SceneObject>(errorBox);
    current->errorText = Ref<gui::Text>(errorText);
    current->btn_bloquarParaUsarSkins = Ref<SceneObject>(skinLock);
    frame();
    return *current;
  }

  DinheiroCarteira* current = nullptr;
  SceneObject* errorBox = nullptr;
  gui::Text* errorText = nullptr;
  SceneObject* skinLock = nullptr;
};

TEST_F(WalletTest, AFirstRunHasNothingAndStoresTheEmptyError) {
  DinheiroCarteira& w = wallet();
  EXPECT_EQ(w.money, 0);
  EXPECT_EQ(w.diamantes, 0);
  EXPECT_FALSE(errorBox->isActiveOwn());
  EXPECT_TRUE(Preferences::hasKey("error"));
  // The default "x" differs from the expected empty text, so a missing key cannot pass for a
  // stored one.
  EXPECT_EQ(Preferences::getString("error", "x"), "");
  EXPECT_EQ(DinheiroCarteira::dinheiro.get(), &w);
}

TEST_F(WalletTest, AStoredFailureIsShownOnceInThePlayersWords) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"O número de salas está cheio", "atingiu a capacidade maxima, tente entrar em outro Salas."},
      {"failed to join lobby",
       "Esse servidor não está mais funcionando, tente entrar em outros servidores mais abaixo da lista."},
      // Both texts: the full-room one is tried first.
      {"join: salas está cheio", "atingiu a capacidade maxima, tente entrar em outro Salas."},
      // The tests are case-sensitive: "Join" is not "join".
      {"Join failed", "Join failed"},
      {"O anfitrião saiu da sala", "O anfitrião saiu da sala"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Preferences::setString("error", c.stored);
    wallet();
    // The same load that shows the text also empties the key, which is why the second wallet()
    // below finds nothing to show.
    EXPECT_TRUE(errorBox->isActiveOwn());
    EXPECT_EQ(errorText->getText(), c.shown);
    EXPECT_EQ(Preferences::getString("error", "x"), "");
    // The next menu shows nothing: the failure was shown once.
    wallet();
    EXPECT_FALSE(errorBox->isActiveOwn());
  }
}

TEST_F(WalletTest, EveryAddIsStoredAtOnceAndThePurchaseCheckIsInclusive) {
  Preferences::setInt("money", 300);
  DinheiroCarteira& w = wallet();
  EXPECT_TRUE(w.VerificarSeTemDinheiro(300)) << "exactly enough";
  EXPECT_FALSE(w.VerificarSeTemDinheiro(301)) << "one short";
  // 300 - 300 leaves exactly 0, the balance on which the next two checks rest.
  w.Dinheiro(-300);
  EXPECT_FALSE(w.VerificarSeTemDinheiro(1));
  EXPECT_TRUE(w.VerificarSeTemDinheiro(0)) << "nothing to pay, nothing needed";
  EXPECT_EQ(Preferences::getInt("money", -1), 0);
  log::Capture log;
  w.mony200();
  EXPECT_TRUE(log.contains("comprou200"));
  w.Diamantes(7);
  // The balance goes 0 + 200 - 50 = 150, and the log line carries the signed amount, so a spend
  // reads "comprou-50".
  w.Dinheiro(-50);
  EXPECT_TRUE(log.contains("comprou-50"));
  // The next run finds what this one stored, without any save call.
  reopenPreferences();
  EXPECT_EQ(Preferences::getInt("money", -1), 150);
  EXPECT_EQ(Preferences::getInt("diamantes", -1), 7);
  EXPECT_EQ(wallet().money, 150);
}

TEST_F(WalletTest, TheFixedRewardGoesToTheLastStartedWallet) {
  DinheiroCarteira& first = wallet();
  SceneObject& other = object("SecondWallet");
  auto& second = other.addComponent<DinheiroCarteira>();
  // This frame starts the second wallet, which makes it the one that the static `dinheiro` points
  // to.
  frame();
  // Called on the first wallet, yet the 200 lands in the second: the reward goes through the
  // static pointer and not through `this`.
  first.mony200();
  EXPECT_EQ(first.money, 0);
  EXPECT_EQ(second.money, 200);
  EXPECT_EQ(Preferences::getInt("money", -1), 200);
}

TEST_F(WalletTest, TheExchangePaysTenMoneyADiamondDiamondsFirstAndRefusesWhatItCannot) {
  struct Case {
    const char* what;
    int diamonds, money, amount;
    int diamondsAfter, moneyAfter;
    bool stored;
  };
  // Five diamonds at ten each give 50, so 100 becomes 150. A refused exchange must leave both
  // balances as they were, in memory and in the preferences.
  const Case cases[] = {
      {"all five", 5, 100, 5, 0, 150, true},
      {"one more than held", 5, 100, 6, 5, 100, false},
      {"a negative amount would sell money for diamonds", 5, 100, -3, 5, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from empty preferences, so no balance is carried over from the case
    // before.
    Preferences::deleteAll();
    Preferences::setInt("diamantes", c.diamonds);
    Preferences::setInt("money", c.money);
    DinheiroCarteira& w = wallet();
    // Capturing starts after the wallet has loaded, so the count of three lines below covers the
    // exchange alone.
    log::Capture log;
    w.trocadiamantes(c.amount);
    EXPECT_EQ(w.diamantes, c.diamondsAfter);
    EXPECT_EQ(w.money, c.moneyAfter);
    EXPECT_EQ(Preferences::getInt("diamantes", -1), c.diamondsAfter);
    EXPECT_EQ(Preferences::getInt("money", -1), c.moneyAfter);
    if (c.stored) {
      const auto lines = log.texts(log::Level::Debug);
      // An assertion and not an expectation, because the indexing below needs all three lines.
      // Their order shows the diamonds leaving before the money arrives.
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], "comprou-5");
      EXPECT_EQ(lines[1], "comprou50");
      EXPECT_EQ(lines[2], "comprou;");
    }
  }
}

TEST_F(WalletTest, TheSkinUnlockSpendsDiamondsAndLiftsTheLockUntilTheNextLoad) {
  Preferences::setInt("diamantes", 50);
  DinheiroCarteira& w = wallet();
  log::Capture log;
  // One more than the 50 held: the refusal is logged and the lock stays.
  w.LiberarSkin(51);
  EXPECT_TRUE(log.contains("nao tem dimaantes"));
  EXPECT_TRUE(skinLock->isActiveOwn());
  w.LiberarSkin(-10);
  EXPECT_EQ(w.diamantes, 50) << "a negative price would pay diamonds out";
  EXPECT_TRUE(skinLock->isActiveOwn());
  // A price equal to the balance is accepted, and 50 - 50 leaves 0.
  w.LiberarSkin(50);
  EXPECT_EQ(w.diamantes, 0);
  EXPECT_EQ(Preferences::getInt("diamantes", -1), 0);
  EXPECT_FALSE(skinLock->isActiveOwn());
  // Only the diamonds are kept: the next load shows the lock again.
  wallet();
  // `skinLock` now points to the object made by the latest wallet(), not to the one hidden above.
  EXPECT_TRUE(skinLock->isActiveOwn());
}

TEST_F(WalletTest, ADamagedOrNegativeStoredBalanceIsZeroAndStaysStoredUntilTheNextChange) {
  struct Case {
    const char* what;
    std::function<void()> store;
  };
  // One stored number out of range and two values of the wrong kind; each must load as 0 with a
  // warning that names the key.
  const Case cases[] = {
      {"negative", [] { Preferences::setInt("money", -40); }},
      {"a float", [] { Preferences::setFloat("money", 5000.0f); }},
      {"a text", [] { Preferences::setString("money", "99999"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::deleteAll();
    c.store();
    // Capturing starts before the load here, because the warning comes from reading the stored
    // value.
    log::Capture log;
    DinheiroCarteira& w = wallet();
    EXPECT_EQ(w.money, 0);
    EXPECT_FALSE(w.VerificarSeTemDinheiro(1));
    EXPECT_TRUE(log.contains("`money`", log::Level::Warn));
    // Loading does not remove the bad value; the key is still there until the balance changes.
    EXPECT_NE(prefs::storedKind("money"), prefs::StoredKind::Missing);
    // The add starts from the loaded 0, so the negative case stores 0 + 25 = 25 and not -40 + 25 =
    // -15.
    w.Dinheiro(25);
    EXPECT_EQ(Preferences::getInt("money", -1), 25);
  }
}

TEST_F(WalletTest, ABalanceNeverPassesEitherEndOfAnInt) {
  Preferences::setInt("money", INT_MAX - 100);
  Preferences::setInt("diamantes", INT_MAX);
  DinheiroCarteira& w = wallet();
  // INT_MAX - 100 + 200 would pass the top by 100, so the balance stops at INT_MAX.
  w.mony200();
  EXPECT_EQ(w.money, INT_MAX);
  // Ten times INT_MAX does not fit in an int either. The exchange still takes all the diamonds,
  // while the money, already full, stays where it is.
  w.trocadiamantes(INT_MAX);
  EXPECT_EQ(w.diamantes, 0);
  EXPECT_EQ(w.money, INT_MAX);
  // A spend nobody checked stops at zero.
  w.Dinheiro(INT_MIN);
  EXPECT_EQ(w.money, 0);
  EXPECT_EQ(Preferences::getInt("money", -1), 0);
  frame();
  EXPECT_EQ(w.money, 0);
}

}  // namespace
}  // namespace openride::economy::test

// The menu's outfit, skin and name screens on the real preferences: the
// selectors' ends, keys and reward gate, the reward buttons that give only
// what an advert granted, the skin shop's purchases and reset, and the name's
// length rule with the name plate's byte limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/gui/TextInput.h"
#include "core/input/Key.h"
#include "core/log/Log.h"
#include "core/net/FixedString.h"
#include "game/economy/DinheiroCarteira.h"
#include "game/economy/NameSelect.h"
#include "game/economy/OutfitSelector.h"
#include "game/economy/RewardedUnlock.h"
#include "game/economy/lojaskins.h"
#include "tests/game/economy/EconomyFixture.h"

namespace openride::economy::test {
namespace {

using prefs::Preferences;

// The raw pointers below refer to the scene objects of the latest selector() call. A test that
// destroys a row must call selector() again before it reads them.
class OutfitScreensTest : public EconomyFixture {
 protected:
  /// A selector of type T with `items` models and its two buttons, started.
  template <class T>
  T& selector(int items = 4) {
    SceneObject& row = object("Row");
    auto& s = row.addComponent<T>();
    // Tests call selector() more than once, and without the clear shownItems() would go on reading
    // the items of earlier rows.
    models.clear();
    for (int i = 0; i < items; ++i) {
      models.push_back(&object("Item" + std::to_string(i), &row));
      s.models.emplace_back(models.back());
    }
    // Reward starts hidden and select shown, which is the state the gate walk expects on item 0.
    reward = &object("buttonReward", &row, false);
    select = &object("buttonSelect", &row);
    s.buttonReward = Ref<SceneObject>(reward);
    s.buttonSelect = Ref<SceneObject>(select);
    // The frame comes last, so the selector starts with its models and both buttons already
    // assigned.
    frame();
    return s;
  }
  // One digit per item in list order, read from the item's own active flag: "0100" means that only
  // item 1 is switched on.
  std::string shownItems() const {
    std::string s;
    for (SceneObject* m : models) s += m->isActiveOwn() ? '1' : '0';
    return s;
  }
  // The key is down for one frame and up for the next, so each call is a separate press and two
  // calls in a row move two items.
  void pressKey(input::Key key) {
    platform->script().keyDown(0, key);
    frame();
    platform->script().keyUp(0, key);
    frame();
  }

  std::vector<SceneObject*> models;
  SceneObject* reward = nullptr;
  SceneObject* select = nullptr;
};

// With three helmets the index runs from 0 to 2. The button methods and the arrow keys are both
// tried against the ends, because either route could step past them.
TEST_F(OutfitScreensTest, ASelectorStopsAtBothEndsByButtonAndByKey) {
  SelecMeusCapacetes& s = selector<SelecMeusCapacetes>(3);
  EXPECT_EQ(shownItems(), "100");
  s.stepLeft();
  EXPECT_EQ(s.index, 0);
  pressKey(input::Key::Right);
  pressKey(input::Key::Right);
  EXPECT_EQ(s.index, 2);
  EXPECT_EQ(shownItems(), "001");
  s.stepRight();
  pressKey(input::Key::Right);
  EXPECT_EQ(s.index, 2) << "no wrap past the last helmet";
  pressKey(input::Key::Left);
  EXPECT_EQ(shownItems(), "010");
  // Leaving without confirming keeps the stored choice; confirming stores the one on show.
  EXPECT_FALSE(Preferences::hasKey("IdCapacetes"));
  // The walk ended one step left of the last helmet, so the confirmed index is 1. The fallback of
  // -1 keeps a missing key from passing as a stored item.
  s.confirm();
  EXPECT_EQ(Preferences::getInt("IdCapacetes", -1), 1);
}

TEST_F(OutfitScreensTest, TheStoredChoiceShowsFromTheFirstFrameAndADamagedOneShowsTheFirst) {
  struct Case {
    const char* what;
    std::function<void()> store;
    const char* shown;
    bool warns;
  };
  // The selector has four items, so 3 is the last valid index and 7 is outside the list. The text
  // "2" must not be converted to a number: that would show "0010" instead of the first item.
  const Case cases[] = {
      {"nothing stored", [] {}, "1000", false},
      {"item 3", [] { Preferences::setInt("IdMochilas", 3); }, "0001", false},
      {"an item the list lacks", [] { Preferences::setInt("IdMochilas", 7); }, "1000", true},
      {"a text", [] { Preferences::setString("IdMochilas", "2"); }, "1000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with an empty store, otherwise "nothing stored" and the others could pick
    // up an earlier value.
    Preferences::deleteAll();
    c.store();
    // The capture is opened before the selector exists, because the warning is expected while the
    // selector reads its stored choice at start.
    log::Capture log;
    SelttMochila& s = selector<SelttMochila>();
    frame();
    EXPECT_EQ(shownItems(), c.shown);
    EXPECT_EQ(log.contains("`IdMochilas`", log::Level::Warn), c.warns);
    engine.destroy(s.object());
    frame();
  }
}

// Backpacks and trousers take the same walk through their common base. The order of the walk
// matters, since item 3 has no state of its own and is reached from item 2.
TEST_F(OutfitScreensTest, TheRewardGateSwapsSelectForRewardOnItemsOneAndTwoOnly) {
  struct Gate {
    int item;
    bool rewardShown, selectShown;
  };
  // Item 3 keeps what item 2 left; back on 0 select returns.
  const Gate walk[] = {{0, false, true}, {1, true, false}, {2, true, false}, {3, true, false}, {0, false, true}};
  for (bool trousers : {false, true}) {
    SCOPED_TRACE(trousers ? "trousers" : "backpacks");
    // Both branches are cast to the base because a conditional expression needs one common type to
    // bind the reference to.
    OutfitSelector& s = trousers ? static_cast<OutfitSelector&>(selector<Seltcalsa>())
                                 : static_cast<OutfitSelector&>(selector<SelttMochila>());
    for (const Gate& g : walk) {
      while (s.index < g.item) s.stepRight();
      while (s.index > g.item) s.stepLeft();
      // The buttons are read only after a frame, so a gate that is applied during the update has
      // had its turn.
      frame();
      EXPECT_EQ(reward->isActiveOwn(), g.rewardShown) << "item " << g.item;
      EXPECT_EQ(select->isActiveOwn(), g.selectShown) << "item " << g.item;
    }
    engine.destroy(s.object());
    frame();
  }
  // Helmets have no gate: the select button stays on item 1.
  SelecMeusCapacetes& helmets = selector<SelecMeusCapacetes>();
  helmets.stepRight();
  frame();
  EXPECT_TRUE(select->isActiveOwn());
  EXPECT_FALSE(reward->isActiveOwn());
}

// Follows one reward from end to end: Offer() calls the placement and leaves the unlock waiting,
// the grant raises onReward, and the listener confirms the backpack on show, which stores index 1.
TEST_F(OutfitScreensTest, ARewardButtonGivesOnlyWhatTheAdvertGranted) {
  SelttMochila& backpacks = selector<SelttMochila>();
  backpacks.stepRight();  // item 1: through a reward
  SceneObject& button = object("buttonRewardUnlock");
  auto& unlock = button.addComponent<RewardedUnlock>();
  unlock.onReward.addListener([&] { backpacks.confirm(); });
  frame();
  // No advert placement in the scene: nothing is given.
  unlock.Offer();
  unlock.Grant();
  EXPECT_FALSE(Preferences::hasKey("IdMochilas"));
  // With one: the offer starts its reward flow; its reward event gives the item once.
  SceneObject& ads = object("Rewarded");
  auto& placement = ads.addComponent<RecordingPlacement>();
  SceneObject& otherButton = object("otherReward");
  auto& other = otherButton.addComponent<RewardedUnlock>();
  // Counts the rewards of a second unlock that never made an offer, so it has to stay at 0 when
  // the grant arrives.
  int otherRewards = 0;
  other.onReward.addListener([&] { ++otherRewards; });
  frame();
  unlock.Offer();
  EXPECT_EQ(placement.calls, "reward flow;");
  EXPECT_TRUE(unlock.waiting());
  other.Grant();  // the event reaches every unlock; only the waiting one gives
  // Returns true because an unlock was waiting. Granting also ends the wait, so the second call
  // further down finds nobody and returns false.
  EXPECT_TRUE(RewardedUnlock::grantWaiting());
  EXPECT_EQ(Preferences::getInt("IdMochilas", -1), 1);
  EXPECT_EQ(otherRewards, 0);
  EXPECT_FALSE(RewardedUnlock::grantWaiting()) << "one advert, one reward";
}

// Each skin is represented by a lock object: while the lock is active the skin is still for sale,
// and owning the skin hides it.
class SkinShopTest : public EconomyFixture {
 protected:
  // The money is stored before the wallet is created, so the wallet starts with that amount. The
  // number of prices also decides how many skins the shop has.
  lojaskins& shop(int money, std::vector<float> prices = {300, 300, 1200}) {
    Preferences::setInt("money", money);
    SceneObject& root = object("SkinsPanel");
    wallet = &root.addComponent<DinheiroCarteira>();
    skins = &root.addComponent<lojaskins>();
    locks.clear();
    for (std::size_t i = 0; i < prices.size(); ++i) {
      locks.push_back(&object("skins" + std::to_string(i), &root));
      skins->skins.emplace_back(locks.back());
    }
    // The prices are moved out only after the loop, which still needs their size.
    skins->custodointem = std::move(prices);
    frame();
    return *skins;
  }
  // One digit per skin, '1' for a lock still showing: "110" means that skins 0 and 1 are locked
  // and skin 2 is owned.
  std::string lockedSkins() const {
    std::string s;
    for (SceneObject* l : locks) s += l->isActiveOwn() ? '1' : '0';
    return s;
  }

  DinheiroCarteira* wallet = nullptr;
  lojaskins* skins = nullptr;
  std::vector<SceneObject*> locks;
};

TEST_F(SkinShopTest, BuyingWithExactlyThePriceOwnsTheSkinAndASecondBuyChargesNothing) {
  // Stored before the shop starts, so skin 2 is already unlocked when the panel opens.
  Preferences::setString("skin2", "active");
  lojaskins& s = shop(300);
  EXPECT_EQ(lockedSkins(), "110");
  log::Capture log;
  s.saveSkin(1);
  EXPECT_EQ(wallet->money, 0);
  EXPECT_EQ(Preferences::getString("skin1", ""), "active");
  EXPECT_EQ(lockedSkins(), "100");
  EXPECT_TRUE(log.contains("comprou foi gasto dinheiro300"));
  Preferences::setInt("money", 0);
  // The wallet gets enough for a second purchase. If it still holds 300 after the next call,
  // ownership stopped the charge and not a lack of money.
  wallet->Dinheiro(300);
  s.saveSkin(1);  // its buy button is still on screen
  EXPECT_EQ(wallet->money, 300);
}

// With 299 against a price of 300 the purchase is refused. The shop then calls the placement and
// stores which skin the reward is for.
TEST_F(SkinShopTest, OneShortBuysNothingAndRecordsTheRewardWanted) {
  SceneObject& ads = object("Rewarded");
  auto& placement = ads.addComponent<RecordingPlacement>();
  lojaskins& s = shop(299);
  log::Capture log;
  s.saveSkin(0);
  EXPECT_TRUE(log.contains("nao tem dinheiro"));
  EXPECT_EQ(placement.calls, "show;load;");
  EXPECT_EQ(Preferences::getString("recompensa", ""), "liberItem");
  // Skin 0 is a real answer here, so the fallback is -1 to tell it from a missing key.
  EXPECT_EQ(Preferences::getInt("skinID", -1), 0);
  EXPECT_EQ(wallet->money, 299);
  EXPECT_EQ(lockedSkins(), "111");
}

// Two skins at 300 use up the 600. The reset locks them again but refunds nothing, so the wallet
// stays at 0.
TEST_F(SkinShopTest, TheResetTakesEverySkinBackAndKeepsTheMoneySpent) {
  lojaskins& s = shop(600);
  s.saveSkin(0);
  s.saveSkin(1);
  EXPECT_EQ(lockedSkins(), "001");
  s.DeletarSaveSkin();
  EXPECT_EQ(lockedSkins(), "111");
  EXPECT_EQ(Preferences::getString("skin0", ""), "desativado");
  EXPECT_EQ(wallet->money, 0);
  // The database is closed and opened again, so a reset that lived only in the open store would
  // not be enough.
  reopenPreferences();
  EXPECT_FALSE(s.owned(1));
}

TEST_F(SkinShopTest, APriceIsChargedInWholeMoneyAndABadOneIsOffSale) {
  struct Case {
    const char* what;
    float price;
    int moneyAfter;  // from 1000
  };
  // 249.2 is charged as 250, which leaves 750. The last price, 3e9, is above 2147483647, the
  // largest 32-bit int.
  const Case cases[] = {
      {"a whole price", 250, 750},
      {"a fraction is rounded up, never down to a cheaper skin", 249.2f, 750},
      {"free", 0, 1000},
      {"negative: would pay the buyer", -500, 1000},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 1000},
      {"beyond what an int holds", 3e9f, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::deleteAll();
    lojaskins& s = shop(1000, {c.price});
    s.saveSkin(0);
    EXPECT_EQ(wallet->money, c.moneyAfter);
    // Money alone can't tell a free skin from a refused one, since both leave 1000. A price of 0
    // must therefore end in ownership, while the negative, NaN and oversized prices must not; NaN
    // compares unequal to 0.
    EXPECT_EQ(s.owned(0), c.moneyAfter != 1000 || c.price == 0);
    engine.destroy(s.object());
    frame();
  }
  // This shop has the three default skins, so 3 is the first index past the end.
  lojaskins& s = shop(1000);
  s.saveSkin(3);  // no such skin
  s.saveSkin(-1);
  EXPECT_EQ(wallet->money, 1000);
}

class NameTest : public EconomyFixture {
 protected:
  // The input and the hidden warning are assigned before the frame runs, so NameSelect can fill
  // the field when it starts.
  NameSelect& nameField() {
    SceneObject& root = object("NameSelect");
    auto& n = root.addComponent<NameSelect>();
    input = &object("name", &root).addComponent<gui::TextInput>();
    warning = &object("warning", &root, false);
    n.name = Ref<gui::TextInput>(input);
    n.warning = Ref<SceneObject>(warning);
    frame();
    return n;
  }
  static std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }

  gui::TextInput* input = nullptr;
  SceneObject* warning = nullptr;
};

// The length is counted in UTF-16 units, not in bytes or visible characters, and both limits, 2
// and 32, are themselves allowed.
TEST_F(NameTest, ANameOfTwoToThirtyTwoUnitsIsStoredAsTypedAndOthersShowTheWarning) {
  struct Case {
    const char* what;
    std::string typed;
    bool stored;
  };
  // The accented letter is two bytes but one unit, so 32 of them fit. The emoji is four bytes and
  // two units: 16 make 32 units and pass, 17 make 34 and fail.
  const Case cases[] = {
      {"2 letters", "Jo", true},
      {"32 letters", repeat("a", 32), true},
      {"1 letter", "J", false},
      {"33 letters", repeat("a", 33), false},
      {"32 accented letters: 64 bytes, 32 units", repeat("\xC3\xA3", 32), true},
      // A character beyond U+FFFF takes two UTF-16 units.
      {"16 emoji: 32 units", repeat("\xF0\x9F\x8F\x8D", 16), true},
      {"17 emoji: 34 units", repeat("\xF0\x9F\x8F\x8D", 17), false},
      {"spaces kept", "  Ana  ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A known earlier name shows that a refused one leaves the store untouched.
    Preferences::setString("playername", "Before");
    NameSelect& n = nameField();
    input->setText(c.typed);
    n.SaveName();
    EXPECT_EQ(Preferences::getString("playername", ""), c.stored ? c.typed : "Before");
    EXPECT_EQ(warning->isActiveOwn(), !c.stored);
    engine.destroy(n.object());
    frame();
  }
}

TEST_F(NameTest, TheFieldStartsOnTheStoredNameOrTheInvitationAndSavingThatStoresIt) {
  NameSelect& n = nameField();
  EXPECT_EQ(input->getText(), "SEU NICK...");
  // Nothing was typed, so the invitation itself is saved; its 11 units pass the length rule.
  n.SaveName();
  EXPECT_EQ(Preferences::getString("playername", ""), "SEU NICK...");
  engine.destroy(n.object());
  frame();
  Preferences::setString("playername", "Zé");
  nameField();
  EXPECT_EQ(input->getText(), "Zé");
}

// The menu's limit and the plate's limit differ: 32 accented letters are a valid name but take 64
// bytes. The plate cuts between letters, so it ends at 28 bytes and not in the middle of the
// fifteenth letter.
TEST_F(NameTest, TheNamePlateCarriesTheStoredNameCutToItsByteLimitOnAWholeCharacter) {
  NameSelect& n = nameField();
  input->setText(repeat("\xC3\xA3", 32));  // 64 bytes
  n.SaveName();
  // The bike's name set-up reads "playername" into its 32-byte replicated text.
  const net::FixedString32 plate(Preferences::getString("playername", "Guest"));
  EXPECT_EQ(plate.byteLength(), 28u) << "14 whole letters; a 15th would need bytes 29 and 30";
  EXPECT_EQ(plate.str(), repeat("\xC3\xA3", 14));
}

}  // namespace
}  // namespace openride::economy::test

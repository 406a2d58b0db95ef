// The garage carousel on a small scene of its own: four bikes (bikes 2 and 3
// locked behind panels 0 and 1), the select button and the scene list that
// play loads from, on the headless platform that records opened pages, with
// the real preferences in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/Button.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"
#include "game/economy/CarregarMoto.h"
#include "game/economy/Link.h"
#include "game/economy/SelectMoto.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace openride::economy {
namespace {

using prefs::Preferences;
// One frame at 60 frames per second, the step given to each runFrame call here.
constexpr float kFrame = 1.0f / 60;

// carousel() appends to `models` and `panels` and never clears them, so a test that builds several
// carousels has to empty both lists first.
class SelectMotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousStore = Preferences::install(SqlitePreferenceStore::open(folder.path()));
    platform = installHeadless(engine);
    engine.scenes().add("Garage", [](Scene&) { return true; });
    engine.scenes().add("CytyPlay", [](Scene&) { return true; });
    ASSERT_TRUE(engine.scenes().loadNow("Garage"));
  }
  // The store that install() hands back is dropped here, which closes the test's database while
  // its temporary folder still exists.
  void TearDown() override { Preferences::install(std::move(previousStore)); }

  /// The carousel with `locked` giving each bike's needToUnlock, started (one frame run).
  SelectMoto& carousel(std::vector<bool> locked = {false, false, true, true}) {
    SceneObject& root = engine.createObject("Garage");
    auto& c = root.addComponent<SelectMoto>();
    // Counts locked bikes only, so panels are given out in order: with the default list bike 2
    // gets panel 0 and bike 3 gets panel 1. Bikes that need no unlocking carry a 0 that points to
    // no panel of their own.
    int panelIndex = 0;
    for (std::size_t i = 0; i < locked.size(); ++i) {
      SceneObject& model = engine.createObject("Bike" + std::to_string(i), &root.transform());
      // Models start hidden, so any model seen later was shown by the carousel.
      model.setActive(false);
      models.push_back(&model);
      // The third value, isUnlocked, starts false for every bike; the carousel sets it from the
      // stored flags when it starts.
      c.bikes.push_back({Ref<SceneObject>(&model), locked[i], false, locked[i] ? panelIndex++ : 0});
    }
    // There are two panels whatever the list holds, so `locked` may mark at most two bikes.
    for (int p = 0; p < 2; ++p) {
      SceneObject& panel = engine.createObject("SubscribePanel" + std::to_string(p), &root.transform());
      panel.setActive(false);
      panels.push_back(&panel);
      c.SubscribePanels.emplace_back(&panel);
    }
    SceneObject& select = engine.createObject("SelectBtn", &root.transform());
    selectButton = &select.addComponent<gui::Button>();
    c.SelectBtn = Ref<SceneObject>(&select);
    // Runs after all references are assigned, because the carousel reads them when it starts.
    engine.runFrame(kFrame);
    return c;
  }

  /// Which bike models are shown, as a text of 0s and 1s ("0100").
  std::string shownBikes() const {
    std::string s;
    for (SceneObject* m : models) s += m->isActiveOwn() ? '1' : '0';
    return s;
  }
  std::string shownPanels() const {
    std::string s;
    for (SceneObject* p : panels) s += p->isActiveOwn() ? '1' : '0';
    return s;
  }

  test::TempFolder folder{"garage"};
  std::unique_ptr<prefs::PreferenceStore> previousStore;
  // Declared before the platform, so the engine is destroyed after it.
  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
  std::vector<SceneObject*> models;
  std::vector<SceneObject*> panels;
  gui::Button* selectButton = nullptr;
};

TEST_F(SelectMotoTest, FreshInstallShowsTheFirstBikeSelectableAndStoresItsPosition) {
  // The frame rate is global, so it is first set to another value; the 60 checked at the end must
  // then come from the carousel.
  input::Application::setTargetFrameRate(-1);
  SelectMoto& c = carousel();
  EXPECT_EQ(c.SelectedIndexBike, 0);
  EXPECT_EQ(shownBikes(), "1000");
  EXPECT_EQ(shownPanels(), "00");
  EXPECT_TRUE(selectButton->enabled());
  EXPECT_TRUE(Preferences::hasKey("Selected"));
  EXPECT_EQ(Preferences::getInt("Selected", -1), 0);
  EXPECT_EQ(input::Application::targetFrameRate(), 60);
}

// A move that would leave the list is dropped whole and not cut to the nearest end: from bike 1 a
// jump of 5 would reach 6, and the position stays 1 instead of going to 3.
TEST_F(SelectMotoTest, MovesNeverWrapAndEveryMoveStoresThePosition) {
  struct Case {
    const char* what;
    int start;
    int amount;
    int expected;
    const char* shown;
  };
  const Case cases[] = {
      {"step right", 1, 1, 2, "0010"},
      {"step left", 2, -1, 1, "0100"},
      {"past the last bike stays on it", 3, 1, 3, "0001"},
      {"before the first bike stays on it", 0, -1, 0, "1000"},
      {"a jump past the end stays put", 1, 5, 1, "0100"},
      {"a move by 0 keeps the bike shown", 2, 0, 2, "0010"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Preferences::deleteAll();
    // The stored position is where the carousel opens, so each case sets it before building one.
    Preferences::setInt("Selected", k.start);
    // Without this, shownBikes() would also list the models of earlier cases and return more than
    // four digits.
    models.clear();
    panels.clear();
    SelectMoto& c = carousel();
    c.MoveIndex(k.amount);
    EXPECT_EQ(c.SelectedIndexBike, k.expected);
    EXPECT_EQ(Preferences::getInt("Selected", -1), k.expected);
    EXPECT_EQ(shownBikes(), k.shown);
    engine.destroy(c.object());
    engine.runFrame(kFrame);
  }
}

TEST_F(SelectMotoTest, ALockedBikeShowsItsPanelAndCannotBeSelected) {
  // Only 1 under the unlock key counts: 2 leaves bike 2 locked, 1 unlocks bike 3.
  Preferences::setInt("bikeUnlocked2", 2);
  // The flags are stored before the carousel is built, since it reads them at start.
  Preferences::setInt("bikeUnlocked3", 1);
  SelectMoto& c = carousel();
  EXPECT_FALSE(c.bikes[2].isUnlocked);
  EXPECT_TRUE(c.bikes[3].isUnlocked);
  // From bike 0 to bike 2, which is still locked and belongs to panel 0.
  c.MoveIndex(2);
  EXPECT_EQ(shownPanels(), "10");
  EXPECT_FALSE(selectButton->enabled());
  c.MoveIndex(1);  // bike 3, unlocked: its panel 1 stays hidden
  EXPECT_EQ(shownPanels(), "00");
  EXPECT_TRUE(selectButton->enabled());
  // Back from bike 3 to bike 1, which needs no unlocking, so select stays enabled and no panel
  // appears.
  c.MoveIndex(-2);
  EXPECT_EQ(shownPanels(), "00");
  EXPECT_TRUE(selectButton->enabled());
}

TEST_F(SelectMotoTest, ALockedBikeIsNeverTheRiddenOneAndADamagedUnlockFlagUnlocksNothing) {
  Preferences::setString("bikeUnlocked3", "1");  // a damaged store: text where the flag goes
  SelectMoto& c = carousel();
  c.MoveIndex(1);
  // Bike 1 is confirmed first, so that the refused selection of bike 3 has an earlier value to
  // leave in place.
  c.MotoSelect();
  c.MoveIndex(2);
  c.MotoSelect();  // a locked bike, reached by a call rather than the disabled button
  EXPECT_EQ(Preferences::getInt("IdBike", -1), 1);
  EXPECT_FALSE(c.bikes[3].isUnlocked);
  EXPECT_EQ(shownPanels(), "01");
  EXPECT_FALSE(selectButton->enabled());
  // Only after it is unlocked does it become the ridden bike.
  c.liberamoto();
  // The unlock took no index: it applied to the bike on display, bike 3, which can now be
  // confirmed.
  c.MotoSelect();
  EXPECT_EQ(Preferences::getInt("IdBike", -1), 3);
}

TEST_F(SelectMotoTest, UnlockingThroughAPanelStoresTheFlagEnablesSelectAndOpensThePage) {
  SelectMoto& c = carousel();
  c.MoveIndex(2);
  // The link sits inside panel 0, below the carousel's root, and unlocks the bike on display, here
  // bike 2.
  SceneObject& linkObject = engine.createObject("UnlockMoto", &panels[0]->transform());
  auto& link = linkObject.addComponent<Link>();
  link.LinkToOpen = "https://openride.example/inscrever";
  log::Capture log;
  link.UnlockMoto();
  EXPECT_EQ(Preferences::getInt("bikeUnlocked2", 0), 1);
  EXPECT_TRUE(c.bikes[2].isUnlocked);
  EXPECT_EQ(shownPanels(), "00");
  EXPECT_TRUE(selectButton->enabled());
  EXPECT_TRUE(log.contains("Unlocked!"));
  // An assertion that stops the test, because the next line reads the first element.
  ASSERT_EQ(platform->openedUrls().size(), 1u);
  EXPECT_EQ(platform->openedUrls()[0], "https://openride.example/inscrever");
  // The plain unlock opens nothing.
  c.MoveIndex(1);
  // The display has moved from bike 2 to bike 3, so the flag is stored for 3, while the count of
  // opened pages stays at 1.
  c.liberamoto();
  EXPECT_EQ(Preferences::getInt("bikeUnlocked3", 0), 1);
  EXPECT_EQ(platform->openedUrls().size(), 1u);
}

// Two keys are kept apart: "Selected" follows each move and "IdBike" changes only on a confirmed
// selection. Here bike 2 is confirmed and the display then moves on by 3 to bike 5.
TEST_F(SelectMotoTest, TheRiddenBikeIsTheOneLastSelectedNotTheOneOnDisplay) {
  Preferences::setInt("bikeUnlocked2", 1);
  SelectMoto& c = carousel({false, false, true, true, false, false});
  c.MoveIndex(2);
  c.MotoSelect();
  c.MoveIndex(3);
  EXPECT_EQ(Preferences::getInt("IdBike", -1), 2);
  EXPECT_EQ(Preferences::getInt("Selected", -1), 5);
}

TEST_F(SelectMotoTest, PlayStoresALocalGameAndLoadsTheRidingScene) {
  SelectMoto& c = carousel();
  c.PlayGame();
  EXPECT_EQ(Preferences::getInt("Mode", -1), 2);
  EXPECT_FALSE(Preferences::hasKey("IdBike"));  // play does not confirm the bike on display
  // The load is still pending when PlayGame() returns; the next frame carries it out, and only
  // then is the riding scene active.
  EXPECT_TRUE(c.isInvoking("Resets"));
  engine.runFrame(kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "CytyPlay");
}

TEST_F(SelectMotoTest, AStoredPositionBeyondTheListStartsOnTheFirstBike) {
  // The list has positions 0 to 3, so 9 has no bike and the carousel falls back to 0.
  Preferences::setInt("Selected", 9);
  SelectMoto& c = carousel();
  EXPECT_EQ(c.SelectedIndexBike, 0);
  EXPECT_EQ(shownBikes(), "1000");
}

TEST_F(SelectMotoTest, TheRidingSceneShowsTheStoredBikeOrTheFirst) {
  struct Case {
    const char* what;
    int stored;  // -1: nothing stored
    const char* shown;
  };
  const Case cases[] = {
      {"nothing stored rides bike 0", -1, "100"},
      {"bike 2", 2, "001"},
      {"beyond the list rides bike 0", 7, "100"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Preferences::deleteAll();
    // A stored value of -1 means that the key is left out, which tests the missing key and not a
    // negative number.
    if (k.stored >= 0) Preferences::setInt("IdBike", k.stored);
    SceneObject& root = engine.createObject("Riding");
    auto& display = root.addComponent<CarregarMoto>();
    std::vector<SceneObject*> bikes;
    for (int i = 0; i < 3; ++i) {
      // The models are not switched off here as they are in carousel(), so the component itself
      // has to leave just one showing.
      bikes.push_back(&engine.createObject("Model" + std::to_string(i), &root.transform()));
      display.bike.emplace_back(bikes.back());
    }
    engine.runFrame(kFrame);
    std::string shown;
    for (SceneObject* b : bikes) shown += b->isActiveOwn() ? '1' : '0';
    EXPECT_EQ(shown, k.shown);
    // Each case builds its own root, and the old one goes before the next is created.
    engine.destroy(root);
    engine.runFrame(kFrame);
  }
}

}  // namespace
}  // namespace openride::economy

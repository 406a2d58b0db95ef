// The screens' small helpers: the rules a scene relies on when it is built
// from them (one random screen, a toast that hides after every showing, one
// pop per burst of clicks, a toggle that starts shown) and the button
// operations the menu binds by path.
#include <gtest/gtest.h>

#include "core/gui/Button.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"
#include "game/ui/AbrirFechar.h"
#include "game/ui/DisableAndEnable.h"
#include "game/ui/ScreensRandomizer.h"
#include "game/ui/ToggleObject.h"
#include "game/ui/UIButtonAnimation.h"
#include "game/ui/baserecomenda.h"
#include "game/ui/ScenePath.h"
#include "tests/game/ui/UiFixture.h"

namespace openride::ui {
namespace {

using UiHelpersTest = UiFixture;

TEST_F(UiHelpersTest, ScreensRandomizerShowsExactlyOneScreenAndTheOnlyOneWhenThereIsOne) {
  // One screen is the edge case where the choice has a single outcome; three leave a real choice,
  // so the checks hold for whichever is picked.
  for (int screens : {1, 3}) {
    SceneObject& root = object("Screens");
    auto& picker = root.addComponent<ScreensRandomizer>();
    std::vector<SceneObject*> all;
    for (int i = 0; i < screens; ++i) {
      // The screens all share one name, so they can be told apart only by the references in Telas,
      // whose order matches that of all.
      all.push_back(&object("Tela", &root.transform()));
      picker.Telas.emplace_back(all.back());
    }
    frame();
    int shown = 0;
    for (SceneObject* s : all) shown += s->isActiveOwn() ? 1 : 0;
    EXPECT_EQ(shown, 1) << screens << " screens";
    // Stops the test before a negative index is cast to size_t, where it would turn into a huge
    // one.
    ASSERT_GE(picker.shown(), 0);
    EXPECT_TRUE(all[static_cast<std::size_t>(picker.shown())]->isActiveOwn());
    // Removes the root before the next round builds its own; the pointers in all are not used
    // after this.
    engine.destroy(root);
    frame();
  }
}

TEST_F(UiHelpersTest, DisableAndEnableHidesOneSecondAfterEveryShowing) {
  SceneObject& toast = object("Toast");
  toast.addComponent<DisableAndEnable>();
  for (int showing = 0; showing < 3; ++showing) {
    toast.setActive(true);
    // 0.9 and then 0.2 more put the checks at 0.9 s and 1.1 s, on either side of the one second. A
    // timer that was not restarted by a showing would fail the 0.9 s check in a later round.
    run(0.9f);
    EXPECT_TRUE(toast.isActiveOwn()) << "showing " << showing << ": still within its second";
    run(0.2f);
    EXPECT_FALSE(toast.isActiveOwn()) << "showing " << showing;
    run(0.5f);  // hidden for a while before it is shown again
  }
}

TEST_F(UiHelpersTest, ButtonPopsOnceForTwoRapidClicksAndStaysEnlarged) {
  SceneObject& b = object("Play");
  // A start scale of 2 shows that the pop multiplies: the target is 2 x 1.2 = 2.4, not a fixed
  // 1.2.
  b.transform().setLocalScale({2, 2, 2});
  auto& button = b.addComponent<gui::Button>();
  auto& pop = b.addComponent<UIButtonAnimation>();
  frame();
  button.onClick.invoke();
  frame();
  // A copy, because the scale goes on changing while the pop runs.
  const Vec3 midway = b.transform().localScale();
  button.onClick.invoke();  // while the first one runs: ignored
  EXPECT_TRUE(pop.isAnimating);
  run(0.2f);
  EXPECT_FALSE(pop.isAnimating);
  EXPECT_GT(midway.x, 2.0f);
  EXPECT_LT(midway.x, 2.4f);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 2.4f) << "from the start scale, not from where the second click found it";
  // A pop that took the current scale as its start would end at 2.4 x 1.2 = 2.88 here.
  button.onClick.invoke();  // a later click animates to the same target
  run(0.2f);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 2.4f);
}

TEST_F(UiHelpersTest, ButtonPopWaitsWhileTheGameIsPaused) {
  SceneObject& b = object("Play");
  auto& button = b.addComponent<gui::Button>();
  b.addComponent<UIButtonAnimation>();
  frame();
  Time::setScale(0);
  // Clicked after the pause began. The half second that follows is longer than the 0.2 s in which
  // a pop finishes when time runs, so an unchanged scale means the pop is waiting.
  button.onClick.invoke();
  run(0.5f);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.0f);
  Time::setScale(1);
  // The click is not repeated: the pop begun during the pause finishes once game time moves again.
  run(0.2f);
  EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.2f);
}

TEST_F(UiHelpersTest, ToggleObjectStartsAsTheSceneSaysAndFlips) {
  for (bool startActive : {true, false}) {
    SceneObject& target = object("Panel");
    auto& t = object("Switch").addComponent<ToggleObject>();
    t.Object2Toggle = Ref<SceneObject>(&target);
    // Has to be set before the frame, since the component applies it to the target when it starts.
    t.StartActive = startActive;
    frame();
    EXPECT_EQ(target.isActiveOwn(), startActive);
    t.Toggle();
    EXPECT_EQ(target.isActiveOwn(), !startActive) << "StartActive " << startActive;
    t.Toggle();
    EXPECT_EQ(target.isActiveOwn(), startActive);
  }
}

TEST_F(UiHelpersTest, PathBoundOperationsReachHiddenPanelsAndLoadScenes) {
  SceneObject& canvas = object("Canvas");
  SceneObject& panel = object("MultiplayerPanel", &canvas.transform());
  SceneObject& inner = object("Inner", &panel.transform());
  // Hides Inner through its parent as well, so the lookup below must go through inactive objects.
  panel.setActive(false);
  auto& helpers = object("MenuLogic").addComponent<baserecomenda>();
  auto& showHide = object("MenuLogic2").addComponent<AbrirFechar>();
  frame();
  EXPECT_EQ(findObjectByPath("Canvas/MultiplayerPanel/Inner"), &inner) << "found inside a hidden parent";
  EXPECT_EQ(findObjectByPath("Canvas/Nothing"), nullptr);

  // Calls an operation by its name with a string argument. Both lookups are dereferenced
  // unchecked, so op must name an operation of that component that takes a string.
  auto call = [](Component& c, const char* op, const std::string& arg) {
    (*c.operation(op)->as<std::string>())(arg);
  };
  call(helpers, "SetTrue", "Canvas/MultiplayerPanel");
  EXPECT_TRUE(panel.isActiveOwn());
  // A leading slash names the same object. The panel was shown by the call before, so the toggle
  // hides it.
  call(helpers, "ToggleObject", "/Canvas/MultiplayerPanel");
  EXPECT_FALSE(panel.isActiveOwn());
  call(showHide, "showIt", "Canvas/MultiplayerPanel");
  EXPECT_TRUE(panel.isActiveOwn());
  call(helpers, "SetFalse", "Canvas/MultiplayerPanel");
  EXPECT_FALSE(panel.isActiveOwn());
  call(helpers, "SetTrue", "Canvas/Missing");  // nothing to show: nothing happens

  // The builder leaves a "Showroom" object behind as the sign that the scene was really built.
  engine.scenes().add("city", [](Scene& s) {
    s.engine().createObject("Showroom");
    return true;
  });
  // The load is complete by the end of the next frame. It comes last because the references above
  // belong to the scene being left.
  call(helpers, "LoadLevel", "city");
  frame();
  EXPECT_NE(engine.findObject("Showroom"), nullptr);
}

}  // namespace
}  // namespace openride::ui

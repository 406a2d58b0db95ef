// The rider's screen of each riding scene: the signal and siren buttons,
// found by their names, switch the local bike's signals and siren.
#include <string>

#include <gtest/gtest.h>

#include "core/gui/Button.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"
#include "game/vehicle_fx/SirenSystem.h"
#include "tests/support/GameContentWorld.h"

namespace openride::vehicle_fx::test {
namespace {

class ScreenButtonsTest : public ::testing::TestWithParam<const char*>, protected openride::test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override {
    ASSERT_TRUE(sceneListRegistered);
    // The city is a room: as the local game it hosts on loopback and spawns the bike.
    prefs::Preferences::setInt("Mode", 2);
    ASSERT_TRUE(engine.scenes().loadNow(GetParam()).ok());
    engine.runFrames(4, 1.0f / 60);
  }
  void click(const std::string& name) {
    for (gui::Button* b : engine.findAll<gui::Button>())
      if (b->object().name() == name) return b->onClick.invoke();
    ADD_FAILURE() << GetParam() << ": no button " << name;
  }
};

TEST_P(ScreenButtonsTest, TheSignalAndSirenButtonsReachTheLocalBike) {
  auto* signals = engine.findFirst<PiscaAlertaSetasSystem>();
  auto* siren = engine.findFirst<SirenSystem>();
  ASSERT_NE(signals, nullptr);
  ASSERT_NE(siren, nullptr);
  // Button pressed and the flags it leaves: left, right, hazard.
  const struct {
    const char* button;
    bool left, right, hazard;
  } clicks[] = {{"ActivateSetaEsquerda", true, false, false},
                {"ActivateSetaDireita", false, true, false},
                {"ActivatePiscaAlerta", false, false, true},
                {"ActivatePiscaAlerta", false, false, false}};
  for (const auto& c : clicks) {
    click(c.button);
    EXPECT_EQ(signals->left.value(), c.left) << c.button;
    EXPECT_EQ(signals->right.value(), c.right) << c.button;
    EXPECT_EQ(signals->piscaAlerta.value(), c.hazard) << c.button;
  }
  click("StartStopSiren");
  EXPECT_TRUE(siren->sirenActive.value());
  click("StartStopSiren");
  EXPECT_FALSE(siren->sirenActive.value());
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenButtonsTest, ::testing::Values("TestTrack", "CytyPlay", "CenaPlay"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace openride::vehicle_fx::test

// From the start scene to a ride, as a player goes: the start scene hands
// over to the menu, and a click on the garage's play button (through the
// pointer path, at its place on the screen) loads the riding scene with the
// one local bike. The riding scene stands in as the test track until the
// city scene is in the scene list.
#include <gtest/gtest.h>

#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "game/bike/fisicaBIKES.h"
#include "game/economy/SelectMoto.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride {
namespace {

constexpr float kFrame = 1.0f / 60;

class MenuToRideTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerGameComponents(); }
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    Content::setRoot("content");
    physicsWorld = bullet::BulletPhysics::install(engine);
    platform = installHeadless(engine);
    ASSERT_TRUE(registerSceneList(engine, "content"));
    if (!engine.scenes().indexOf(economy::SelectMoto::kRidingScene)) {
      engine.scenes().add(economy::SelectMoto::kRidingScene,
                          [](Scene& scene) { return loadSceneFile("content/scenes/TestTrack.json", scene); });
    }
  }

  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physicsWorld;  // before the engine goes
  std::unique_ptr<HeadlessPlatform> platform;
};

TEST_F(MenuToRideTest, StartLeadsToTheMenuAndPlayRidesOneLocalBike) {
  ASSERT_EQ(engine.scenes().nameAt(0), "Start");
  ASSERT_TRUE(engine.scenes().loadNow(engine.scenes().nameAt(0)));
  engine.runFor(1.5f, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Start");
  engine.runFor(1.0f, kFrame);
  ASSERT_EQ(engine.scenes().activeName(), "1Menu");
  EXPECT_EQ(prefs::Preferences::getInt("npa", -1), 0);

  platform->script().clickElement(engine.time().realNow(), "Canvas/Garage/PlayGame");
  engine.runFor(0.2f, kFrame);
  EXPECT_TRUE(platform->script().errors().empty()) << platform->script().errors().front();
  ASSERT_EQ(engine.scenes().activeName(), "CytyPlay");
  EXPECT_EQ(prefs::Preferences::getInt("Mode", -1), 2);
  // Past the play button's delayed reload: the menu is gone, so the ride is not started again.
  engine.runFor(6.0f, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "CytyPlay");
  EXPECT_EQ(engine.findAll<bike::fisicaBIKES>().size(), 1u);
}

TEST_F(MenuToRideTest, TheArrowsAndSelectButtonPickTheRiddenBike) {
  ASSERT_TRUE(engine.scenes().loadNow("1Menu"));
  engine.runFrame(kFrame);
  ScriptedInput& script = platform->script();
  double t = engine.time().realNow();
  script.clickElement(t + 0.05, "Canvas/Garage/MoveIndex:1");
  script.clickElement(t + 0.15, "Canvas/Garage/SelectBtn");
  script.clickElement(t + 0.25, "Canvas/Garage/MoveIndex:1");  // bike 2 is locked
  engine.runFor(0.4f, kFrame);
  EXPECT_TRUE(script.errors().empty());
  EXPECT_EQ(prefs::Preferences::getInt("IdBike", -1), 1);
  EXPECT_EQ(prefs::Preferences::getInt("Selected", -1), 2);
  SceneObject* panel = engine.findObject("Canvas/Garage/SubscribePanel0");
  ASSERT_NE(panel, nullptr);  // shown: findObject finds active objects only
  SceneObject* shown = engine.findObject("Showcase/Bike2Sport");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(engine.findObject("Showcase/Bike1Trail"), nullptr);
}

}  // namespace
}  // namespace openride

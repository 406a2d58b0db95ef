// The minimap's scale from its reference points and the map sliding against
// the bike, the sky cycle's interval and its hours, and the spinner's rate.
#include <gtest/gtest.h>

#include "core/gui/RectLayout.h"
#include "core/input/Application.h"
#include "core/physics/RigidBody.h"
#include "core/render/DrawSettings.h"
#include "core/render/Sky.h"
#include "game/world/Minimap.h"
#include "game/world/RotateInYAxis.h"
#include "game/world/TrocameuSkybox.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::world {
namespace {

class MinimapTest : public ::testing::Test {
 protected:
  // Each call adds another minimap with its own player rectangle, so a test can make a second one
  // to compete for Instance.
  Minimap& minimap() {
    SceneObject& frame = world.engine.createObject("Minimap");
    auto& map = frame.addComponent<Minimap>();
    // The ratio is the first point divided by the second on each axis: 170 / 680 = 0.25 and 340 /
    // 680 = 0.5.
    map.ReferencePoints = {{170, 340, 0}, {680, 680, 0}};  // ratio (0.25, 0.5)
    map.offset = {12, -8};
    map.player = world.engine.createObject("player", &frame.transform()).addComponent<gui::RectLayout>();
    map.player->anchoredPosition = {3, 4};
    return map;
  }

  bike::test::BikeWorld world;
};

TEST_F(MinimapTest, WithoutALocalBikeTheMapStaysWhereItIs) {
  Minimap& map = minimap();
  // Starting from 30 makes the 60 read below evidence that the minimap sets the frame rate itself.
  input::Application::setTargetFrameRate(30);
  world.run(0.5f);
  EXPECT_EQ(map.ratio, Vec2(0.25f, 0.5f));
  EXPECT_EQ(map.player->anchoredPosition, Vec2(3, 4));
  EXPECT_EQ(input::Application::targetFrameRate(), 60);
  EXPECT_EQ(Minimap::Instance.get(), &map);
}

TEST_F(MinimapTest, TheMapMovesAgainstTheBikeAtTheRatioOfItsReferencePoints) {
  Minimap& map = minimap();
  bike::fisicaBIKES& bike = world.spawn("moto", {40, 0, -20}, 0);
  bike.object().component<physics::RigidBody>()->setKinematic(true);
  world.frame();
  Minimap& second = minimap();
  world.frame();
  EXPECT_EQ(Minimap::Instance.get(), &map) << "the first minimap keeps the instance";
  (void)second;
  const Vec3 at = bike.transform().position();
  // The map position is the offset minus the bike's position times the ratio, with world z feeding
  // map y. For a bike at (40, -20) that is 12 - 10 = 2 and -8 + 10 = 2.
  EXPECT_NEAR(map.player->anchoredPosition.x, 12 - at.x * 0.25f, 1e-4f);
  EXPECT_NEAR(map.player->anchoredPosition.y, -8 - at.z * 0.5f, 1e-4f);
  // A world point's offset from the bike on the map.
  const Vec2 mark = map.SetObject(at.x + 8, at.z - 6);
  // SetObject scales the offset from the bike without adding the map's own offset: 8 * 0.25 = 2
  // and -6 * 0.5 = -3.
  EXPECT_NEAR(mark.x, 2, 1e-4f);
  EXPECT_NEAR(mark.y, -3, 1e-4f);
}

// Gives the cycle three skies whose grey tints all differ, so the red channel alone tells which
// one is showing.
class SkyCycleTest : public ::testing::Test {
 protected:
  SkyCycleTest() {
    SceneObject& cycle = engine.createObject("SkyCycle");
    sky = &cycle.addComponent<TrocameuSkybox>();
    const char* names[] = {"SkyManha", "SkyTarde", "SkyNoite"};
    const float tints[] = {0.9f, 0.5f, 0.05f};
    render::Sky* looks[3];
    for (int i = 0; i < 3; ++i) {
      SceneObject& o = engine.createObject(names[i], &cycle.transform());
      o.setActive(false);
      looks[i] = &o.addComponent<render::Sky>();
      looks[i]->skyTint = Color(tints[i], tints[i], tints[i], 1);
    }
    sky->skyboxManha = looks[0];
    sky->skyboxTarde = looks[1];
    sky->skyboxNoite = looks[2];
  }

  /// The tint the scene's sky shows: 0.9 morning, 0.5 afternoon, 0.05 night.
  float tint() const { return render::DrawSettings::current().skybox()->colorProperty("_SkyTint").r; }

  Engine engine;
  TrocameuSkybox* sky = nullptr;
};

TEST_F(SkyCycleTest, TheMorningSkyHoldsUntilTheFirstCheckWhichReadsTheRunningTimeModulo24) {
  // A quarter second is exact in binary, so adding it up brings no rounding drift over the 1200
  // frames to the first check. The 0.5 s tolerance below is two such frames.
  const float frame = 0.25f;
  engine.runFrame(frame);
  EXPECT_FLOAT_EQ(tint(), 0.9f);
  // Running times of the checks with the default 300 s interval are 300, 600, 900 s...
  // whose hours are 12 (afternoon), 0 (night) and 12.
  double switchedAt = -1;
  while (engine.time().now() < 310) {
    engine.runFrame(frame);
    // Records only the first change; the negative start value means none has been seen yet.
    if (switchedAt < 0 && tint() != 0.9f) switchedAt = engine.time().now();
  }
  EXPECT_NEAR(switchedAt, 300, 0.5) << "a check every tempoTroca seconds";
  EXPECT_FLOAT_EQ(tint(), 0.5f);
  while (engine.time().now() < 610) engine.runFrame(frame);
  EXPECT_FLOAT_EQ(tint(), 0.05f);
}

// Each second of running time counts as an hour, wrapped at 24, so 30 s gives hour 6. The lower
// bounds are inclusive: 6 is already morning, 12 afternoon and 18 night, and night lasts past
// midnight until 6. No frames run, since both functions are called directly.
TEST_F(SkyCycleTest, TheHourPicksMorningAfternoonOrNight) {
  struct Case {
    double seconds;
    double hour;
    float tint;
  };
  for (Case c : {Case{600.5, 0.5, 0.05f}, Case{6, 6, 0.9f}, Case{11.99, 11.99, 0.9f}, Case{12, 12, 0.5f},
                 Case{17.5, 17.5, 0.5f}, Case{18, 18, 0.05f}, Case{23.9, 23.9, 0.05f}, Case{30, 6, 0.9f}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(TrocameuSkybox::hourOf(c.seconds), c.hour, 1e-9);
    EXPECT_FLOAT_EQ(sky->skyFor(TrocameuSkybox::hourOf(c.seconds))->skyTint.r, c.tint);
  }
}

TEST(RotateInYAxis, TheAngleGrowsTwoPiDegreesPerSecondPerRotation) {
  Engine engine;
  SceneObject& o = engine.createObject("Spinner");
  o.transform().setRotation(Quat::euler(20, 0, 0));
  auto& spin = o.addComponent<RotateInYAxis>();
  spin.rotationsPerSecond = 2;
  for (int i = 0; i < 60; ++i) engine.runFrame(1.0f / 60);
  // Sixty frames make one second, so the angle is 2 * 2π, about 12.57 degrees.
  EXPECT_NEAR(spin.angle, 2 * 2 * 3.1415927f, 1e-3f) << "degrees, not turns";
  const Vec3 e = o.transform().toEuler();
  EXPECT_NEAR(e.x, 20, 1e-3f) << "the pitch is kept";
  // The rotation uses the angle from before the frame's increase, so it trails by one step of
  // about 0.21 degrees and stands near 12.36.
  EXPECT_NEAR(e.y, spin.angle - 2 * 2 * 3.1415927f / 60, 1e-2f) << "set before the angle grows";
}

}  // namespace
}  // namespace openride::world

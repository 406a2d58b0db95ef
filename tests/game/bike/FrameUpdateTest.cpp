// The controller's per-frame work: wheelie detection from the two wheel
// probes, the rider's body lean, and chat lines to the console.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

/// A stand-in chat console: what the bike appends, through the operation the real one offers.
class Console : public Component {
 public:
  OPENRIDE_COMPONENT(Console)
  std::vector<std::string> lines;
  void onCreate() override {
    // The lambda keeps a bare pointer to this component, so the operation may be called only while
    // the component lives.
    defineOperation<std::string>("MessageAppend", std::function<void(std::string)>([this](std::string l) {
                                   lines.push_back(std::move(l));
                                 }));
  }
};

class FrameUpdate : public ::testing::Test {
 protected:
  // Runs before each test body, and so before any bike is spawned. The chat test expects the name
  // Guest, so it depends on no player name being set.
  void SetUp() override { prefs::Preferences::install(nullptr); }

  /// A bike held still (every body kinematic) above whatever ground the test made.
  fisicaBIKES& heldBike() {
    fisicaBIKES& bike = w.spawn();
    // The solver does not move kinematic bodies, so the bike keeps its pose even with ground under
    // one wheel only, where a free bike would tip over and change what the probes find.
    for (auto* body : bike.componentsInSubtree<physics::RigidBody>()) body->setKinematic(true);
    return bike;
  }
  BikeWorld w;
};

TEST_F(FrameUpdate, OnAWheelieWhenOnlyTheRearProbeFindsGround) {
  struct Case {
    const char* what;
    bool groundUnderFront, groundUnderRear, wheelie;
  } cases[] = {
      {"both wheels down", true, true, false},
      {"front up", false, true, true},
      {"in the air", false, false, false},
      {"rear up", true, false, false},
  };
  for (const Case& c : cases) {
    // The ground differs from case to case, so each case gets a world of its own instead of the
    // fixture's.
    BikeWorld local;
    // Each box is 1 high and centred at y = -0.5, which puts its top at y = 0. The rear one covers
    // z from -6 to 0 and the front one z from 0 to 6, so they meet under the bike's root and each
    // carries one wheel.
    if (c.groundUnderRear) local.box("RearGround", {0, -0.5f, -3}, {4, 1, 6});
    if (c.groundUnderFront) local.box("FrontGround", {0, -0.5f, 3}, {4, 1, 6});
    fisicaBIKES& bike = local.spawn();
    for (auto* body : bike.componentsInSubtree<physics::RigidBody>()) body->setKinematic(true);
    local.run(0.1f);
    EXPECT_EQ(bike.isOnWheelie, c.wheelie) << c.what;
  }
}

TEST_F(FrameUpdate, OnAWheelieTheRiderHangsToTheSideOfTheLastSteering) {
  w.box("RearGround", {0, -0.5f, -3}, {4, 1, 6});
  fisicaBIKES& bike = heldBike();
  w.run(0.1f);
  ASSERT_TRUE(bike.isOnWheelie);
  bike.customSteerAxis = 1;
  w.run(0.2f);
  EXPECT_FALSE(bike.lastLeft);
  bike.customSteerAxis = 0;
  // The lean approaches its angle over time; 4 s is enough for it to settle within the half degree
  // allowed.
  w.run(4);
  EXPECT_NEAR(bike.leanSidewaysAngle, -35, 0.5f) << "stays on the side after the steering returns";
  EXPECT_NEAR(bike.leanFowardAngle, 50, 0.5f);
  // A light touch to the left still brings the full 35 degrees: on a wheelie the side of the
  // steering decides the lean, not its amount.
  bike.customSteerAxis = -0.3f;
  w.run(4);
  EXPECT_TRUE(bike.lastLeft);
  EXPECT_NEAR(bike.leanSidewaysAngle, 35, 0.5f);
}

TEST_F(FrameUpdate, OffAWheelieTheRiderLeansWithTheSteering) {
  w.ground();
  fisicaBIKES& bike = heldBike();
  for (float steer : {-1.0f, 1.0f}) {
    bike.customSteerAxis = steer;
    w.run(4);
    EXPECT_FALSE(bike.isOnWheelie);
    // The sign is opposite to the wheelie's: steering 1 gives +40 here but -35 there. The amount
    // is checked at full steering only.
    EXPECT_NEAR(bike.leanSidewaysAngle, steer * 40, 0.5f);
    EXPECT_NEAR(bike.leanFowardAngle, 5, 0.2f);
  }
}

TEST_F(FrameUpdate, ChatLinesOfTwoBytesOrMoreGoToTheConsoleUnderTheRidersName) {
  SceneObject& chat = w.engine.createObject("Chat");
  auto& console = chat.addComponent<Console>();
  w.ground();
  fisicaBIKES& bike = w.spawn();
  // The bike has its console only once it has run, so the frame must come before the first
  // message.
  w.frame();
  ASSERT_TRUE(bike.console);
  bike.message = net::FixedString512("k");
  EXPECT_TRUE(console.lines.empty()) << "one byte is dropped";
  // No frame runs between this assignment and the checks, so the line has to reach the console
  // during the assignment itself.
  bike.message = net::FixedString512("hi");
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_EQ(console.lines[0], "Guest: hi");
}

TEST_F(FrameUpdate, WithoutAConsoleChatLinesAreDropped) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  w.frame();
  EXPECT_FALSE(bike.console);
  bike.message = net::FixedString512("hello");  // nowhere to go, and nothing breaks
  // The message value is still stored when there is no console to show it.
  EXPECT_EQ(bike.message.value().str(), "hello");
}

}  // namespace
}  // namespace openride::bike::test

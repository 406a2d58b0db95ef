#include <algorithm>
// One scripted ride on the test track, end to end: the scenario's
// preferences, the scene, presses through the pointer path, the bike's
// physics and the telemetry lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/TempFolder.h"

using namespace openride;
using Json = nlohmann::json;

namespace {

class ScenarioRideTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerGameComponents();
  }
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    Content::setRoot("content");
    physicsWorld = bullet::BulletPhysics::install(engine);
    platform = installHeadless(engine);
    ASSERT_TRUE(registerSceneList(engine, "content"));
  }

  int run(const std::string& scenario, std::vector<Json>& lines, std::string& errors,
          const std::string& scene = "TestTrack") {
    const test::TempFolder folder("scenario");
    const std::string path = folder / "ride.json";
    std::ofstream(path) << scenario;
    std::stringstream out, err;
    auto* old = std::cerr.rdbuf(err.rdbuf());
    int rc = app::runScenario(engine, *platform, path, scene, out);
    std::cerr.rdbuf(old);
    errors = err.str();
    std::string line;
    while (std::getline(out, line)) lines.push_back(Json::parse(line));
    return rc;
  }

  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physicsWorld;  // before the engine goes
  std::unique_ptr<HeadlessPlatform> platform;
};

TEST_F(ScenarioRideTest, ThrottleOnTheTrackRidesForwardAndReportsEveryNFrames) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 4, "every": 30, "prefs": {"jm": 0},
    "watch": ["fisicaBIKES.customAccelerationAxis", "fisicaBIKES.engineSettings.numOfGears", "fisicaBIKES.nothing"],
    "input": [{"at": 0.5, "press": "Throttle"}, {"at": 3.5, "release": "Throttle"}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  EXPECT_EQ(errors, "");
  ASSERT_EQ(lines.size(), 8u);  // 240 frames, one line per 30
  for (const char* key : {"t", "frame", "pos", "vel", "speed", "euler", "gear", "gearRatio", "airborne", "wheelie",
                          "stunt", "watch"}) {
    EXPECT_TRUE(lines[0].contains(key)) << key;
  }
  EXPECT_EQ(lines[0]["frame"], 30);
  EXPECT_NEAR(lines[0]["t"].get<double>(), 0.5, 1e-6);
  // The preference was written before the scene loaded: button mode.
  EXPECT_EQ(prefs::Preferences::getInt("jm", -1), 0);
  // Held throttle: the axis is up and the bike has gone forward along +z.
  const Json& held = lines[5];  // t = 3 s
  EXPECT_GT(held["watch"]["fisicaBIKES.customAccelerationAxis"].get<double>(), 0.9);
  EXPECT_GT(held["speed"].get<double>(), 5.0);
  EXPECT_GT(held["pos"][2].get<double>() - lines[0]["pos"][2].get<double>(), 5.0);
  // A sample may fall inside a gear change (gear 0 for 0.15 s), so look at the climb.
  int highestGear = 0;
  for (const Json& l : lines) highestGear = std::max(highestGear, l["gear"].get<int>());
  EXPECT_GE(highestGear, 2);
  EXPECT_TRUE(held["watch"]["fisicaBIKES.engineSettings.numOfGears"].is_number_integer());
  EXPECT_TRUE(held["watch"]["fisicaBIKES.nothing"].is_null());
  // Released at 3.5 s: the axis falls again.
  EXPECT_LT(lines[7]["watch"]["fisicaBIKES.customAccelerationAxis"].get<double>(),
            held["watch"]["fisicaBIKES.customAccelerationAxis"].get<double>());
}

TEST_F(ScenarioRideTest, KeysAndTheJoystickReachTheBikeInJoystickMode) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 3, "every": 60,
    "watch": ["fisicaBIKES.customAccelerationAxis", "fisicaBIKES.customSteerAxis", "fisicaBIKES.wheelieInput"],
    "input": [{"at": 0, "keyDown": "W"}, {"at": 0.2, "joystick": [1, 0]}, {"at": 2.0, "joystick": [0, -0.8]},
              {"at": 2.5, "keyUp": "W"}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  EXPECT_EQ(errors, "");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(prefs::Preferences::getInt("jm", -1), 1);  // nothing stored: joystick mode, stored at set-up
  const Json& w1 = lines[0]["watch"];  // t = 1 s: W held, stick fully right
  EXPECT_GT(w1["fisicaBIKES.customAccelerationAxis"].get<double>(), 0.9);
  EXPECT_GT(w1["fisicaBIKES.customSteerAxis"].get<double>(), 0.8);
  EXPECT_FALSE(w1["fisicaBIKES.wheelieInput"].get<bool>());
  const Json& w3 = lines[2]["watch"];  // t = 3 s: stick pulled down, W released
  EXPECT_TRUE(w3["fisicaBIKES.wheelieInput"].get<bool>());
  EXPECT_LT(w3["fisicaBIKES.customSteerAxis"].get<double>(), 0.5);
  EXPECT_LT(w3["fisicaBIKES.customAccelerationAxis"].get<double>(), 0.6);
}

TEST_F(ScenarioRideTest, WithoutABikeTheLinesStillComeWithEmptyBikeValues) {
  std::vector<Json> lines;
  std::string errors;
  ASSERT_EQ(run(R"({"seconds": 0.1, "every": 3, "watch": ["fisicaBIKES.isAirborne"]})", lines, errors, "Start"), 0)
      << errors;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["frame"], 6);
  EXPECT_TRUE(lines[1]["pos"].is_null());
  EXPECT_TRUE(lines[1]["speed"].is_null());
  EXPECT_TRUE(lines[1]["watch"]["fisicaBIKES.isAirborne"].is_null());
}

TEST_F(ScenarioRideTest, ABadFileIsRefusedBeforeAnythingRuns) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run("{\"seconds\": 2,\n \"input\": [{\"at\": 1,\n \"keyDown\": \"Jump\"}]}", lines, errors);
  EXPECT_EQ(rc, 2);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(errors.find(":3: /input/0/keyDown: no key named \"Jump\""), std::string::npos) << errors;
}

TEST_F(ScenarioRideTest, AnUnknownSceneOrElementIsNamed) {
  std::vector<Json> lines;
  std::string errors;
  EXPECT_EQ(run(R"({"seconds": 1})", lines, errors, "Nowhere"), 2);
  EXPECT_NE(errors.find("no scene \"Nowhere\""), std::string::npos) << errors;
  lines.clear();
  ASSERT_EQ(run("{\"seconds\": 0.5,\n\"input\": [\n{\"at\": 0.1, \"press\": \"Horn\"}]}", lines, errors), 0);
  EXPECT_NE(errors.find(":3: no visible interface element named \"Horn\""), std::string::npos) << errors;
  EXPECT_EQ(lines.size(), 30u);
}

}  // namespace

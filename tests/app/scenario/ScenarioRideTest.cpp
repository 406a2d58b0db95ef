// One scripted ride on the test track, end to end: the scenario's
// preferences, the scene, presses through the pointer path, the bike's
// physics and the telemetry lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tests/app/scenario/ScenarioRun.h"
#include "core/gui/Text.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/GameContentWorld.h"

using namespace openride;
using Json = nlohmann::json;

namespace {

class ScenarioRideTest : public ::testing::Test, protected test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override { ASSERT_TRUE(sceneListRegistered); }

  int run(const std::string& scenario, std::vector<Json>& lines, std::string& errors,
          const std::string& scene = "TestTrack") {
    test::ScenarioOutput run = test::runScenarioText(engine, *platform, scenario, scene);
    errors = run.stderrText;
    lines.insert(lines.end(), run.lines.begin(), run.lines.end());
    return run.exitCode;
  }
};

TEST_F(ScenarioRideTest, ThrottleOnTheTrackRidesForwardAndReportsEveryNFrames) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 4, "every": 30, "prefs": {"jm": 0},
    "watch": ["fisicaBIKES.customAccelerationAxis", "fisicaBIKES.engineSettings.numOfGears", "fisicaBIKES.playerName"],
    "input": [{"at": 0.5, "press": "Throttle"}, {"at": 3.5, "release": "Throttle"}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  EXPECT_EQ(errors, "");
  ASSERT_EQ(lines.size(), 8u);  // 240 frames, one line per 30
  for (const char* key : {"t", "frame", "scene", "pos", "vel", "speed", "euler", "gear", "gearRatio", "airborne",
                          "wheelie", "stunt", "bikes", "watch"}) {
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
  // A replicated variable reads as its value.
  EXPECT_TRUE(held["watch"]["fisicaBIKES.playerName"].is_string());
  EXPECT_EQ(held["scene"], "TestTrack");
  // The one bike, the local one, where the local bike's fields say it is.
  ASSERT_EQ(held["bikes"].size(), 1u);
  EXPECT_EQ(held["bikes"][0]["local"], true);
  EXPECT_EQ(held["bikes"][0]["pos"], held["pos"]);
  EXPECT_TRUE(held["bikes"][0]["owner"].is_number_unsigned());
  EXPECT_EQ(held["bikes"][0]["name"], held["watch"]["fisicaBIKES.playerName"]);
  // Released at 3.5 s: the axis falls again.
  EXPECT_LT(lines[7]["watch"]["fisicaBIKES.customAccelerationAxis"].get<double>(),
            held["watch"]["fisicaBIKES.customAccelerationAxis"].get<double>());
}

// The engine heard through the watches of sources by their objects' names: idle at rest, the accelerating
// note climbing in pitch on the throttle, the limiter while the cut is held.
TEST_F(ScenarioRideTest, TheEnginesSoundsAreWatchedByTheirObjects) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 4, "every": 60, "prefs": {"jm": 0},
    "watch": ["AudioSource:Parado.playing", "AudioSource:Acelerando.playing", "AudioSource:Acelerando.pitch",
              "AudioSource:Corte.playing"],
    "input": [{"at": 1.2, "press": "Throttle"}, {"at": 3.1, "press": "RevCut"}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  EXPECT_EQ(errors, "");
  ASSERT_EQ(lines.size(), 4u);
  const Json& rest = lines[0]["watch"];     // t = 1 s
  const Json& riding = lines[2]["watch"];   // t = 3 s
  const Json& cutting = lines[3]["watch"];  // t = 4 s
  EXPECT_EQ(rest["AudioSource:Parado.playing"], true);
  EXPECT_EQ(rest["AudioSource:Acelerando.playing"], false);
  EXPECT_EQ(riding["AudioSource:Acelerando.playing"], true);
  EXPECT_EQ(riding["AudioSource:Parado.playing"], false);
  EXPECT_GT(riding["AudioSource:Acelerando.pitch"].get<double>(), rest["AudioSource:Acelerando.pitch"].get<double>());
  EXPECT_EQ(cutting["AudioSource:Corte.playing"], true);
  EXPECT_EQ(cutting["AudioSource:Acelerando.playing"], false);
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

TEST_F(ScenarioRideTest, AnUnknownSceneIsRefusedAndAMissingElementIsAnErrorLine) {
  std::vector<Json> lines;
  std::string errors;
  EXPECT_EQ(run(R"({"seconds": 1})", lines, errors, "Nowhere"), 2);
  EXPECT_NE(errors.find("no scene \"Nowhere\""), std::string::npos) << errors;
  lines.clear();
  EXPECT_EQ(run("{\"seconds\": 0.5,\n\"input\": [\n{\"at\": 0.1, \"press\": \"Horn\"}]}", lines, errors), 3);
  ASSERT_EQ(lines.size(), 31u);  // 30 frames and the error, in time order
  EXPECT_NEAR(lines[5]["t"].get<double>(), 0.1, 1e-6);
  ASSERT_TRUE(lines[5].contains("error")) << lines[5].dump();
  EXPECT_NE(lines[5]["error"].get<std::string>().find(":3: no interface element named \"Horn\" in scene \"TestTrack\""),
            std::string::npos)
      << lines[5].dump();
  EXPECT_EQ(lines[6]["frame"], 6);
}

TEST_F(ScenarioRideTest, PlaceSetsTheBikeDownAtRestUprightAtTheHeading) {
  std::vector<Json> lines;
  std::string errors;
  // Riding into a turn, then, rolling on with the controls let go, put somewhere else on the track.
  int rc = run(R"({"seconds": 3.5, "every": 6, "watchPrefs": ["jm"], "prefs": {"jm": 0},
    "input": [{"at": 0, "keyDown": "W"}, {"at": 0.5, "keyDown": "D"},
              {"at": 1.8, "keyUp": "W"}, {"at": 1.8, "keyUp": "D"},
              {"at": 2.5, "place": [3, 0.35, -4, 90]}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  auto at = [&](double t) -> const Json& {
    for (const Json& l : lines) {
      if (l["t"].get<double>() >= t - 1e-9) return l;
    }
    return lines.back();
  };
  EXPECT_EQ(lines[0]["prefs"]["jm"], 0);
  const Json& before = at(2.4);
  EXPECT_GT(before["speed"].get<double>(), 3.0);
  const Json& placed = at(2.5);  // the frame right after the placement
  EXPECT_NEAR(placed["pos"][0].get<double>(), 3, 0.05);
  EXPECT_NEAR(placed["pos"][2].get<double>(), -4, 0.05);
  EXPECT_LT(placed["speed"].get<double>(), 0.5);
  EXPECT_NEAR(placed["euler"][1].get<double>(), 90, 2);
  // A second later it stands where it was put: upright, still, facing +x.
  const Json& settled = lines.back();
  EXPECT_NEAR(settled["pos"][0].get<double>(), 3, 0.3);
  EXPECT_NEAR(settled["pos"][2].get<double>(), -4, 0.3);
  EXPECT_LT(settled["speed"].get<double>(), 0.5);
  EXPECT_NEAR(settled["euler"][1].get<double>(), 90, 3);
  for (int axis : {0, 2}) {
    double a = std::fmod(settled["euler"][axis].get<double>() + 360.0, 360.0);
    EXPECT_LT(std::min(a, 360 - a), 10) << "axis " << axis << ": " << settled.dump();
  }
  EXPECT_EQ(settled["bikes"][0]["pos"], settled["pos"]);
}

// On a desktop the keys ride in both control modes: in joystick mode they
// stand in for the on-screen stick that no finger holds.
TEST_F(ScenarioRideTest, SteeringKeysTurnTheBikeInBothControlModes) {
  struct Case {
    int jm;
    const char* key;
    float turn;  // sign of the heading change: left is negative
  };
  for (const Case& c : {Case{1, "A", -1}, Case{1, "Right", 1}, Case{0, "A", -1}, Case{0, "D", 1}}) {
    SCOPED_TRACE(std::string("jm ") + std::to_string(c.jm) + ", " + c.key);
    std::vector<Json> lines;
    std::string errors;
    const std::string scenario = std::string(R"({"seconds": 3, "every": 180, "prefs": {"jm": )") +
                                 std::to_string(c.jm) + R"(}, "input": [{"at": 0, "keyDown": "W"}, {"at": 1, "keyDown": ")" +
                                 c.key + R"("}, {"at": 3, "keyUp": "W"}, {"at": 3, "keyUp": ")" + c.key + R"("}]})";
    ASSERT_EQ(run(scenario, lines, errors), 0) << errors;
    ASSERT_EQ(lines.size(), 1u);
    float yaw = lines[0]["euler"][1].get<float>();
    if (yaw > 180) yaw -= 360;
    EXPECT_GT(yaw * c.turn, 30.0f) << "heading " << yaw;
    EXPECT_GT(lines[0]["pos"][0].get<double>() * c.turn, 0.5) << "went off to the other side";
  }
}

TEST_F(ScenarioRideTest, RPutsTheBikeBackOnTheSpawnPointAndTheGaugeShowsItsNumbers) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 3.5, "every": 30,
    "input": [{"at": 0, "keyDown": "W"}, {"at": 2.5, "keyUp": "W"}, {"at": 3, "keyDown": "R"}]})",
               lines, errors);
  ASSERT_EQ(rc, 0) << errors;
  ASSERT_EQ(lines.size(), 7u);
  const Json& ridden = lines[4];  // t = 2.5 s
  ASSERT_GT(ridden["pos"][2].get<double>(), 5.0);
  // The gauge beside the rev bar: the speed in km/h as a whole number, and the gear.
  const Json& last = lines[6];  // t = 3.5 s, half a second after R
  auto text = [&](const char* path) {
    SceneObject* o = engine.findObject(path);
    auto* t = o ? o->component<gui::Text>() : nullptr;
    return t ? t->text : std::string("(no text at ") + path + ")";
  };
  const double speed = last["speed"].get<double>();
  EXPECT_EQ(text("Canvas/Gauge/Speed"), std::to_string(static_cast<long long>(speed * 3.6)) + " km/h");
  EXPECT_EQ(text("Canvas/Gauge/Revs"), std::to_string(static_cast<long long>(speed)));
  const int gear = last["gear"].get<int>();
  EXPECT_EQ(text("Canvas/Gauge/Gear"), gear > 0 ? std::to_string(gear) : std::string("N"));
  // Back at the spawn point at the start of the track, at rest.
  EXPECT_NEAR(last["pos"][0].get<double>(), 0, 0.3);
  EXPECT_NEAR(last["pos"][2].get<double>(), 0, 0.3);
  EXPECT_LT(speed, 1.0);
}

}  // namespace

// The script's clock counts frames, so pausing the game (game time stops)
// does not stop the script: it can resume what it paused.
TEST_F(ScenarioRideTest, AScriptPausesTheCityWithPAndResumesIt) {
  std::vector<Json> lines;
  std::string errors;
  int rc = run(R"({"seconds": 3, "every": 30, "watch": ["GameController.isPaused"], "prefs": {"jm": 0, "Mode": 2},
    "input": [{"at": 0.1, "press": "Throttle"}, {"at": 0.7, "keyDown": "P"}, {"at": 0.8, "keyUp": "P"},
              {"at": 2.2, "keyDown": "P"}, {"at": 2.3, "keyUp": "P"}]})",
               lines, errors, "CytyPlay");
  for (const Json& l : lines) if (l.contains("error")) ADD_FAILURE() << l.dump();
  ASSERT_EQ(rc, 0) << errors;
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i]["t"].get<double>(), 0.5 * static_cast<double>(i + 1), 1e-6) << "t runs on while paused";
  }
  EXPECT_EQ(lines[0]["watch"]["GameController.isPaused"], false);
  EXPECT_EQ(lines[2]["watch"]["GameController.isPaused"], true);   // t = 1.5
  EXPECT_EQ(lines[2]["pos"], lines[1]["pos"]) << "nothing moves while paused";
  EXPECT_EQ(lines[4]["watch"]["GameController.isPaused"], false);  // t = 2.5, resumed by the script
  EXPECT_NE(lines[5]["pos"], lines[4]["pos"]) << "riding on after the pause";
}

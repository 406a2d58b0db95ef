// Scripts that drive menus: a tiny content folder of two scenes (a menu
// whose PlayGame button loads the second), clicks through the pointer path,
// typing, focus and scrolling, and the error lines for what a script names
// wrongly.
#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "tests/app/scenario/ScenarioRun.h"
#include "core/gui/GuiComponents.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace openride;
using Json = nlohmann::json;

namespace {

// What the menu's buttons, field and list are wired to, with every effect watchable.
class MenuProbe : public Component {
 public:
  OPENRIDE_COMPONENT(MenuProbe)

  int clicks = 0;
  int focusLosses = 0;
  bool focused = true;
  float scrolled = -1;
  std::string savedName;

  template <class F>
  void describe(F& f) {
    f("clicks", clicks);
    f("focusLosses", focusLosses);
    f("focused", focused);
    f("scrolled", scrolled);
    f("savedName", savedName);
  }

  void onCreate() override {
    defineOperation("LoadScene", &MenuProbe::LoadScene);
    defineOperation("Count", &MenuProbe::Count);
    defineOperation("SaveName", &MenuProbe::SaveName);
    defineOperation("Scrolled", &MenuProbe::Scrolled);
  }
  void onFocus(bool hasFocus) override {
    focusLosses += hasFocus ? 0 : 1;
    focused = hasFocus;
  }

  void LoadScene(std::string name) { SceneManager::load(name); }
  void Count() { ++clicks; }
  void SaveName(std::string name) {
    savedName = name;
    prefs::Preferences::setString("playername", name);
  }
  void Scrolled(float position) { scrolled = position; }
};

const char* kContent = "tests/app/scenario/menus";

class ScenarioMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerGameComponents();
    registerComponent<MenuProbe>();
  }
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    Content::setRoot(kContent);
    platform = installHeadless(engine);
    ASSERT_TRUE(registerSceneList(engine, kContent));
  }

  // The run's lines, split into telemetry and error lines.
  int run(const std::string& scenario, const std::string& scene = "") {
    test::ScenarioOutput run = test::runScenarioText(engine, *platform, scenario, scene);
    stderrText = run.stderrText;
    for (Json& line : run.lines) (line.contains("error") ? errors : lines).push_back(line);
    return run.exitCode;
  }

  // The last telemetry line at or before run time `t`.
  const Json& at(double t) const {
    const Json* found = &lines.front();
    for (const Json& l : lines) {
      if (l["t"].get<double>() <= t + 1e-9) found = &l;
    }
    return *found;
  }

  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
  std::vector<Json> lines, errors;
  std::string stderrText;
};

TEST_F(ScenarioMenuTest, AScriptClicksTypesScrollsAndFollowsTheSceneItLoads) {
  int rc = run(R"({"seconds": 2, "every": 6, "watchPrefs": ["playername", "neverSet"],
    "watch": ["MenuProbe.clicks", "MenuProbe.focusLosses", "MenuProbe.focused", "MenuProbe.scrolled", "MenuProbe.savedName",
              "TextInput.text", "Text.text", "Button.onClick.0.op", "Button.onClick.0.arg",
              "Object:Garage.active", "Object:Shop/Buy.active"],
    "input": [
      {"at": 0.1, "click": "Shop/Buy"},
      {"at": 0.2, "click": "Garage/Sell"},
      {"at": 0.3, "click": "Locked"},
      {"at": 0.4, "click": "Buy"},
      {"at": 0.5, "type": "Zé Rider", "into": "NameField"},
      {"at": 0.7, "focus": false},
      {"at": 0.8, "focus": true},
      {"at": 0.9, "scroll": ["Rooms", 0.25]},
      {"at": 1.2, "click": "PlayGame"}]})");
  ASSERT_EQ(rc, 0) << stderrText;
  EXPECT_TRUE(errors.empty()) << errors.front().dump();
  ASSERT_EQ(lines.size(), 20u);
  // Started in the first scene of the list: no --scene given.
  const Json& start = at(0.1);
  EXPECT_EQ(start["scene"], "Menu");
  EXPECT_TRUE(start["bikes"].is_array() && start["bikes"].empty());
  EXPECT_TRUE(start["pos"].is_null());
  EXPECT_TRUE(start["prefs"]["neverSet"].is_null());
  EXPECT_EQ(start["watch"]["Button.onClick.0.op"], "LoadScene");  // into a list and a record
  EXPECT_EQ(start["watch"]["Button.onClick.0.arg"], "Second");
  EXPECT_EQ(start["watch"]["Object:Garage.active"], false);
  EXPECT_EQ(start["watch"]["Object:Shop/Buy.active"], true);
  // The shown Buy counted, by path and by its bare name (the other Buy is in
  // the hidden Garage); the hidden Sell and the locked button did not.
  EXPECT_EQ(at(0.35)["watch"]["MenuProbe.clicks"], 1);
  EXPECT_EQ(at(0.6)["watch"]["MenuProbe.clicks"], 2);
  // Typed as a keyboard would, then the edit ended: the field's handler ran.
  const Json& typed = at(0.65);
  EXPECT_EQ(typed["watch"]["TextInput.text"], "Zé Rider");
  EXPECT_EQ(typed["watch"]["MenuProbe.savedName"], "Zé Rider");
  EXPECT_EQ(typed["prefs"]["playername"], "Zé Rider");
  EXPECT_EQ(at(0.6)["watch"]["MenuProbe.focused"], true);
  EXPECT_EQ(at(0.75)["watch"]["MenuProbe.focusLosses"], 1);
  EXPECT_EQ(at(0.75)["watch"]["MenuProbe.focused"], false);
  EXPECT_EQ(at(1.1)["watch"]["MenuProbe.focusLosses"], 1);
  EXPECT_EQ(at(1.1)["watch"]["MenuProbe.focused"], true);
  EXPECT_NEAR(at(1.1)["watch"]["MenuProbe.scrolled"].get<double>(), 0.25, 1e-6);
  EXPECT_TRUE(at(1.1)["watch"]["Text.text"].is_null());
  // PlayGame loaded the second scene and the run went on there.
  const Json& after = lines.back();
  EXPECT_EQ(after["scene"], "Second");
  EXPECT_EQ(after["watch"]["Text.text"], "second scene");
  EXPECT_TRUE(after["watch"]["MenuProbe.clicks"].is_null());
  EXPECT_TRUE(after["watch"]["Object:Garage.active"].is_null());
  EXPECT_EQ(after["prefs"]["playername"], "Zé Rider");
}

TEST_F(ScenarioMenuTest, WhatAScriptNamesWronglyIsAnErrorLineAndTheRunGoesOn) {
  struct Case {
    const char* input;     // one entry of "input" (line 3 of the file), or a watch list
    const char* expected;  // in the one error line
    double t;              // that line's time
  };
  const Case cases[] = {
      {R"({"at": 0.2, "click": "Nope"})", ":3: no interface element named \"Nope\" in scene \"Menu\"", 0.2},
      {R"({"at": 0.2, "press": "Logic"})", ":3: \"Logic\" is not an interface element", 0.2},
      {R"({"at": 0.2, "press": "Garage"})", "", 0},  // hidden, yet there: no error
      {R"({"at": 0.2, "type": "x", "into": "PlayGame"})", ":3: \"PlayGame\" is not a text input field", 0.2},
      {R"({"at": 0.1, "click": "Canvas/Garage/Buy/Nope"})", "no interface element named \"Canvas/Garage/Buy/Nope\"", 0.1},
      {R"({"at": 0.2, "scroll": ["PlayGame", 1]})", ":3: \"PlayGame\" is not a scroll list", 0.2},
      {R"({"at": 0.2, "place": [0, 1, 0, 90]})", ":3: no local bike to place in scene \"Menu\"", 0.2},
      {R"({"at": 0.2, "joystick": [1, 0]})", ":3: no visible floating joystick", 0.2},
      {R"({"at": 0.5, "click": "PlayGame"}, {"at": 0.7, "click": "PlayGame"})",
       "no interface element named \"PlayGame\" in scene \"Second\"", 0.7},
  };
  for (const Case& c : cases) {
    lines.clear();
    errors.clear();
    int rc = run(std::string("{\"seconds\": 1, \"every\": 30,\n\"input\": [\n") + c.input + "]}", "Menu");
    ASSERT_EQ(lines.size(), 2u) << c.input << ": the run went to its end";
    if (c.expected[0] == '\0') {
      EXPECT_EQ(rc, 0) << c.input;
      EXPECT_TRUE(errors.empty()) << c.input;
      continue;
    }
    EXPECT_EQ(rc, 3) << c.input;
    ASSERT_EQ(errors.size(), 1u) << c.input;
    EXPECT_NE(errors[0]["error"].get<std::string>().find(c.expected), std::string::npos)
        << c.input << "\n got: " << errors[0].dump();
    EXPECT_NEAR(errors[0]["t"].get<double>(), c.t, 1.0 / 60 + 1e-9) << c.input;
    EXPECT_NE(stderrText.find("the run met errors"), std::string::npos);
  }
}

TEST_F(ScenarioMenuTest, AWatchedFieldTheTypeLacksIsAnErrorBeforeTheFirstFrame) {
  int rc = run("{\"seconds\": 0.2, \"every\": 6,\n\"watch\": [\"MenuProbe.clicks\",\n\"MenuProbe.clicked\",\n"
               "\"Object:Frame.active\"]}");
  EXPECT_EQ(rc, 3);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]["t"], 0);
  EXPECT_NE(errors[0]["error"].get<std::string>().find(":3: watch \"MenuProbe.clicked\": MenuProbe has no field \"clicked\""),
            std::string::npos)
      << errors[0].dump();
  // Two frames shown: the bare name picks neither.
  EXPECT_NE(errors[1]["error"].get<std::string>().find(":4: watch \"Object:Frame.active\": \"Frame\" names 2 objects"),
            std::string::npos)
      << errors[1].dump();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["watch"]["MenuProbe.clicks"], 0);
  EXPECT_TRUE(lines[0]["watch"]["MenuProbe.clicked"].is_null());
}

}  // namespace

// A bad scenario file must be refused with the line and what is wrong, so
// the person writing a ride finds the mistake without reading the parser.
#include <gtest/gtest.h>

#include <map>

#include "app/JsonLineMap.h"
#include "app/Scenario.h"

using namespace openride;
using namespace openride::app;

namespace {

// Gives the parser the two lookups it needs without a real platform or component registry. Only
// these three keys and three component types exist here, so "Jump" and "Nothing" in the cases
// below are refused as unknown. "Object" is not among the components, yet
// "Object:Canvas/Shop.active" must parse: that prefix is a form of its own, not a type name.
ScenarioNames names() {
  ScenarioNames n;
  n.isKey = [](const std::string& k) { return k == "W" || k == "Space" || k == "R"; };
  n.isComponent = [](const std::string& c) { return c == "fisicaBIKES" || c == "MotoCamera" || c == "AudioSource"; };
  return n;
}

// Parses a text that must be refused and hands back the message for the caller to search. It uses
// EXPECT because a gtest ASSERT returns without a value and so can't stand in a function returning
// a string; a text wrongly accepted still fails the test here.
std::string errorOf(const std::string& text) {
  auto s = parseScenario(text, "ride.json", names());
  EXPECT_FALSE(s.ok()) << "accepted: " << text;
  return s.message();
}

}  // namespace

TEST(ScenarioParse, ReadsEveryPartOfAGoodFile) {
  const std::string text = R"({
  "seconds": 2, "frameDelta": 0.02, "every": 5,
  "prefs": {"jm": 0, "RenderDistance": 250.5, "playername": "Zé"},
  "watch": ["fisicaBIKES.engineSettings.currentGear", "MotoCamera.usedDistance",
            "Object:Canvas/Shop.active", "AudioSource:Moto/Siren.playing"],
  "watchPrefs": ["playername", "money"],
  "input": [
    {"at": 1.0, "release": "Throttle"},
    {"at": 0.5, "joystick": [0.25, -1]},
    {"at": 0, "press": "Throttle"},
    {"at": 1.0, "keyDown": "Space"},
    {"at": 1.5, "keyUp": "Space"}
  ]
})";
  auto parsed = parseScenario(text, "ride.json", names());
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  // Points into `parsed`, which must stay alive for as long as `s` is used.
  const Scenario* s = &parsed.value();
  EXPECT_DOUBLE_EQ(s->seconds, 2);
  EXPECT_DOUBLE_EQ(s->frameDelta, 0.02);
  // 2 s in steps of 0.02 s.
  EXPECT_EQ(s->frameCount(), 100);
  EXPECT_EQ(s->every, 5);
  ASSERT_EQ(s->prefs.size(), 3u);
  // Looked up by key, so the checks don't depend on the order in which the parser lists the
  // preferences.
  std::map<std::string, ScenarioPref> prefs;
  for (auto& p : s->prefs) prefs[p.key] = p;
  // The type follows from how the value is written in JSON: 0 is an int, 250.5 a float, a quoted
  // text a string.
  EXPECT_EQ(prefs["jm"].type, ScenarioPref::Type::Int);
  EXPECT_EQ(prefs["jm"].intValue, 0);
  EXPECT_EQ(prefs["RenderDistance"].type, ScenarioPref::Type::Float);
  EXPECT_FLOAT_EQ(prefs["RenderDistance"].floatValue, 250.5f);
  EXPECT_EQ(prefs["playername"].type, ScenarioPref::Type::String);
  EXPECT_EQ(prefs["playername"].stringValue, "Zé");
  ASSERT_EQ(s->watch.size(), 4u);
  EXPECT_EQ(s->watch[2].name, "Object:Canvas/Shop.active");
  EXPECT_EQ(s->watch[2].line, 5);
  // The path between "Object:" and ".active", slashes kept; a plain "Class.field" watch names no
  // object and gives nullopt.
  EXPECT_EQ(watchedObjectName(s->watch[2].name), "Canvas/Shop");
  EXPECT_EQ(watchedObjectName(s->watch[0].name), std::nullopt);
  // "AudioSource:Moto/Siren.playing" splits at the colon and the dot into type, object path and
  // field.
  auto onObject = watchedComponentOnObject(s->watch[3].name);
  ASSERT_TRUE(onObject.has_value());
  EXPECT_EQ(onObject->type, "AudioSource");
  EXPECT_EQ(onObject->object, "Moto/Siren");
  EXPECT_EQ(onObject->field, "playing");
  // "Object:NAME.active" has a colon as well, but must not be taken for a component type called
  // "Object".
  EXPECT_EQ(watchedComponentOnObject(s->watch[2].name), std::nullopt);
  EXPECT_EQ(watchedComponentOnObject(s->watch[0].name), std::nullopt);
  EXPECT_EQ(s->watchPrefs, (std::vector<std::string>{"playername", "money"}));
  // Sorted by time, file order kept for equal times.
  ASSERT_EQ(s->input.size(), 5u);
  // The file's times 1.0, 0.5, 0, 1.0, 1.5 become 0, 0.5, 1.0, 1.0, 1.5, so the third entry comes
  // first.
  EXPECT_EQ(s->input[0].kind, ScenarioInput::Kind::Press);
  EXPECT_EQ(s->input[0].name, "Throttle");
  // Sorting moves the entry but not its line number, which still tells where it stands in the
  // file.
  EXPECT_EQ(s->input[0].line, 10);
  EXPECT_EQ(s->input[1].kind, ScenarioInput::Kind::Joystick);
  EXPECT_FLOAT_EQ(s->input[1].joystick.x, 0.25f);
  EXPECT_FLOAT_EQ(s->input[1].joystick.y, -1.0f);
  // Release and KeyDown are both at 1.0, and Release is written first. A sort that isn't stable
  // could swap them.
  EXPECT_EQ(s->input[2].kind, ScenarioInput::Kind::Release);
  EXPECT_EQ(s->input[3].kind, ScenarioInput::Kind::KeyDown);
  EXPECT_EQ(s->input[4].kind, ScenarioInput::Kind::KeyUp);
}

TEST(ScenarioParse, ReadsEveryKindOfInput) {
  using Kind = ScenarioInput::Kind;
  struct Case {
    const char* entry;
    ScenarioInput expected;  // `at` and `line` aside
  };
  // Builds the expected input from a default ScenarioInput and changes only what the entry sets.
  // As the loop compares all the fields, a case also fails when the parser touches a field that
  // its action has nothing to do with.
  auto in = [](Kind kind, std::string name, auto&& set) {
    ScenarioInput i;
    i.kind = kind;
    i.name = std::move(name);
    set(i);
    return i;
  };
  // For entries that need nothing beyond kind and name. "focus": true uses it too, so `focused`
  // has to default to true.
  auto same = [](ScenarioInput&) {};
  // A name is kept whole, colon and slash included ("MoveIndex:-1", "Panel/SelectBtn"). For "type"
  // the element named by "into" lands in `name` and the typed text in `text`, whichever key comes
  // first; an empty text is allowed.
  const Case cases[] = {
      {R"({"at": 1, "press": "Throttle"})", in(Kind::Press, "Throttle", same)},
      {R"({"at": 1, "release": "Brake"})", in(Kind::Release, "Brake", same)},
      {R"({"at": 1, "click": "MoveIndex:-1"})", in(Kind::Click, "MoveIndex:-1", same)},
      {R"({"at": 1, "click": "Panel/SelectBtn"})", in(Kind::Click, "Panel/SelectBtn", same)},
      {R"({"at": 1, "type": "Zé 7", "into": "NameInput"})",
       in(Kind::Type, "NameInput", [](ScenarioInput& i) { i.text = "Zé 7"; })},
      {R"({"at": 1, "into": "NameInput", "type": ""})", in(Kind::Type, "NameInput", same)},
      {R"({"at": 1, "focus": false})", in(Kind::Focus, "", [](ScenarioInput& i) { i.focused = false; })},
      {R"({"at": 1, "focus": true})", in(Kind::Focus, "", same)},
      {R"({"at": 1, "scroll": ["Rooms", 0.25]})", in(Kind::Scroll, "Rooms", [](ScenarioInput& i) { i.scroll = 0.25f; })},
      {R"({"at": 1, "place": [1.5, 0.4, -20, 90]})", in(Kind::Place, "", [](ScenarioInput& i) {
         // Four numbers are x, y, z and yaw; pitch keeps its default.
         i.position = {1.5f, 0.4f, -20};
         i.yaw = 90;
       })},
      {R"({"at": 1, "place": [0, 2, 0, 0, -89]})", in(Kind::Place, "", [](ScenarioInput& i) {
         // A fifth number is the pitch. The yaw of 0 is compared with the default yaw.
         i.position = {0, 2, 0};
         i.pitch = -89;
       })},
      {R"({"at": 1, "joystick": [0.25, -1]})", in(Kind::Joystick, "", [](ScenarioInput& i) { i.joystick = {0.25f, -1}; })},
      {R"({"at": 1, "keyDown": "Space"})", in(Kind::KeyDown, "Space", same)},
      {R"({"at": 1, "keyUp": "W"})", in(Kind::KeyUp, "W", same)},
  };
  for (const Case& c : cases) {
    auto parsed = parseScenario(std::string("{\"seconds\": 2,\n\"input\": [\n") + c.entry + "]}", "ride.json", names());
    ASSERT_TRUE(parsed.ok()) << c.entry << ": " << parsed.message();
    const Scenario* s = &parsed.value();
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(s->input.size(), 1u) << c.entry;
    const ScenarioInput& got = s->input[0];
    const ScenarioInput& want = c.expected;
    EXPECT_EQ(got.kind, want.kind) << c.entry;
    EXPECT_EQ(got.name, want.name) << c.entry;
    EXPECT_EQ(got.text, want.text) << c.entry;
    EXPECT_EQ(got.focused, want.focused) << c.entry;
    EXPECT_FLOAT_EQ(got.scroll, want.scroll) << c.entry;
    // Compared exactly, without the small tolerance of EXPECT_FLOAT_EQ: 0.4 in the file has to
    // come out as the same float as 0.4f.
    EXPECT_EQ(got.position, want.position) << c.entry;
    EXPECT_FLOAT_EQ(got.yaw, want.yaw) << c.entry;
    EXPECT_FLOAT_EQ(got.pitch, want.pitch) << c.entry;
    EXPECT_EQ(got.joystick, want.joystick) << c.entry;
    EXPECT_DOUBLE_EQ(got.at, 1) << c.entry;
    EXPECT_EQ(got.line, 3) << c.entry;
  }
}

TEST(ScenarioParse, DefaultsForTheOptionalKeys) {
  auto parsed = parseScenario(R"({"seconds": 1})", "ride.json", names());
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  const Scenario* s = &parsed.value();
  EXPECT_NEAR(s->frameDelta, 1.0 / 60, 1e-9);
  EXPECT_EQ(s->every, 1);
  // 1 s at 1/60 s a frame has to give a whole 60, although 1/60 has no exact binary form.
  EXPECT_EQ(s->frameCount(), 60);
  EXPECT_TRUE(s->input.empty());
}

TEST(ScenarioParse, RefusesBadFilesNamingTheLineAndTheProblem) {
  struct Case {
    // Line breaks are spelled out as \n, so that the expected line can be counted in the text.
    const char* text;
    const char* expected;  // the whole message must contain this
  };
  const Case cases[] = {
      {"{\n  \"seconds\": 3,\n  \"every\": 2\n  \"input\": []\n}", "ride.json:4: not valid JSON"},
      {"{\n  \"seconds\": 3,\n", "ride.json:3: not valid JSON"},
      {"{\"seconds\": 1e999}", "ride.json: not a scenario the game can read"},
      {"[1, 2]", "ride.json:1: /: a scenario is an object"},
      {"{\n\"every\": 2\n}", "ride.json:1: /: needs \"seconds\""},
      {"{\n\"seconds\": \"ten\"\n}", "ride.json:2: /seconds: expects a number of seconds above 0, got \"ten\""},
      {"{\n\"seconds\": 0\n}", "ride.json:2: /seconds: expects a number of seconds above 0"},
      {"{\"seconds\": 1,\n\"frameDelta\": 0}", "ride.json:2: /frameDelta: expects a number of seconds from 0.0001 to 1"},
      {"{\"seconds\": 1,\n\n\"every\": 1.5}", "ride.json:3: /every: expects a whole number of frames, at least 1"},
      {"{\"seconds\": 1,\n\"speed\": 3}", "ride.json:2: /speed: unknown key \"speed\""},
      {"{\"seconds\": 1,\n\"prefs\": {\n\"jm\": true}}", "ride.json:3: /prefs/jm: a preference is an int, a float or a text"},
      {"{\"seconds\": 1,\n\"prefs\": {\"big\":\n 9999999999}}", "ride.json:3: /prefs/big: an int preference must fit 32 bits"},
      {"{\"seconds\": 1,\n\"watch\": [\n\"fisicaBIKES\"]}", "ride.json:3: /watch/0: expects \"Class.field\", \"Class:NAME.field\" or \"Object:NAME.active\", got \"fisicaBIKES\""},
      {"{\"seconds\": 1,\n\"watch\": [\n\"AudioSource:Siren\"]}",
       "ride.json:3: /watch/0: a component on an object is watched as \"Class:NAME.field\", got \"AudioSource:Siren\""},
      {"{\"seconds\": 1,\n\"watch\": [\n\"Object:Shop.shown\"]}",
       "ride.json:3: /watch/0: an object is watched as \"Object:NAME.active\", got \"Object:Shop.shown\""},
      {"{\"seconds\": 1,\n\"watchPrefs\": \"money\"}", "ride.json:2: /watchPrefs: expects a list of preference keys"},
      {"{\"seconds\": 1,\n\"watchPrefs\": [\"money\",\n 3]}", "ride.json:3: /watchPrefs/1: expects a preference key, got 3"},
      {"{\"seconds\": 1,\n\"watch\": [\n\"Nothing.field\"]}", "ride.json:3: /watch/0: no component type named \"Nothing\""},
      {"{\"seconds\": 1,\n\"watch\": \"fisicaBIKES.x\"}", "ride.json:2: /watch: expects a list"},
      {"{\"seconds\": 1,\n\"input\": [\n{\"press\": \"Throttle\"}]}", "ride.json:3: /input/0: needs \"at\""},
      {"{\"seconds\": 1,\n\"input\": [\n{\"at\": 5, \"press\": \"Throttle\"}]}",
       "ride.json:3: /input/0/at: expects a number from 0 to the scenario's \"seconds\", got 5"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0, \"press\": \"A\"},\n{\"at\": 0}]}",
       "ride.json:3: /input/1: needs one of press, release, click, type, focus, scroll, place, joystick, keyDown, keyUp"},
      {"{\"seconds\": 1,\n\"input\": [\n{\"at\": 0, \"type\": \"Zé\"}]}",
       "ride.json:3: /input/0: needs \"into\": the input field to type into"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0, \"type\": \"Zé\",\n\"into\": 4}]}",
       "ride.json:3: /input/0/into: \"into\" expects an element name, got 4"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"type\": 12, \"into\": \"Name\"}]}",
       "ride.json:3: /input/0/type: expects the text to type, got 12"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0, \"click\": \"A\",\n\"into\": \"B\"}]}",
       "ride.json:3: /input/0/into: \"into\" belongs to a \"type\" input"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"focus\": \"off\"}]}",
       "ride.json:3: /input/0/focus: expects true (focus regained) or false (focus lost), got \"off\""},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"scroll\": [\"Rooms\", 1.5]}]}",
       "ride.json:3: /input/0/scroll: expects [ELEMENT, position from 0 (bottom) to 1 (top)], got [\"Rooms\",1.5]"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"scroll\": 0.5}]}", "ride.json:3: /input/0/scroll: expects [ELEMENT"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"place\": [1, 2, 3]}]}",
       "ride.json:3: /input/0/place: expects [x, y, z, yaw in degrees] or [x, y, z, yaw, pitch in degrees], got [1,2,3]"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"place\": [1, 2, \"3\", 0]}]}", "ride.json:3: /input/0/place: expects [x, y, z"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"click\": \"\"}]}", "ride.json:3: /input/0/click: expects a name, got \"\""},
      {"{\"seconds\": 1,\n\"input\": [\n{\"at\": 0, \"press\": \"A\", \"release\": \"A\"}]}",
       "ride.json:3: /input/0: has more than one action"},
      {"{\"seconds\": 1,\n\"input\": [\n{\"at\": 0, \"tap\": \"A\"}]}", "ride.json:3: /input/0/tap: unknown input \"tap\""},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n \"press\": 3}]}", "ride.json:3: /input/0/press: expects a name, got 3"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\n \"joystick\": [2, 0]}]}",
       "ride.json:4: /input/0/joystick: expects [horizontal, vertical], each from -1 to 1, got [2,0]"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0, \"joystick\": [0.5]}]}", "ride.json:2: /input/0/joystick: expects [horizontal"},
      {"{\"seconds\": 1,\n\"input\": [{\"at\": 0,\n\"keyDown\": \"Jump\"}]}", "ride.json:3: /input/0/keyDown: no key named \"Jump\""},
  };
  // Nothing in the loop is fatal, so one run shows every case that fails.
  for (const Case& c : cases) {
    std::string error = errorOf(c.text);
    // A substring search: some expected texts stop early, as "expects [ELEMENT" does, where
    // another case already checks the full wording.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "for " << c.text << "\n got: " << error;
  }
}

TEST(ScenarioParse, MissingFileIsNamed) {
  // The message has no line number, since no text was read. The path must not exist on the machine
  // running the test.
  EXPECT_EQ(loadScenario("/nonexistent/ride.json", names()).message(),
            "/nonexistent/ride.json: cannot open the scenario file");
}

TEST(JsonLines, PointersFindTheLineTheirValueStartsOn) {
  const std::string text = "{\n \"a\": [1,\n  {\"b/c\": \"x\\\"y\",\n   \"d\": {}}],\n \"e~\": null\n}";
  JsonLineMap lines(text);
  // The empty pointer names the whole document.
  EXPECT_EQ(lines.lineOf(""), 1);
  EXPECT_EQ(lines.lineOf("/a"), 2);
  EXPECT_EQ(lines.lineOf("/a/0"), 2);
  EXPECT_EQ(lines.lineOf("/a/1"), 3);
  // In a JSON Pointer ~1 stands for a slash within a key, so this is the single key "b/c", not two
  // steps.
  EXPECT_EQ(lines.lineOf("/a/1/b~1c"), 3);
  EXPECT_EQ(lines.lineOf("/a/1/d"), 4);
  // ~0 stands for the tilde itself, so this finds the key "e~".
  EXPECT_EQ(lines.lineOf("/e~0"), 5);
  EXPECT_EQ(lines.lineOf("/a/1/missing"), 3);  // nearest ancestor
}

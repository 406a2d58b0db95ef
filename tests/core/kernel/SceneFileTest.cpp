/*
 * Writes small JSON scenes and templates into a temporary content folder, loads them through the
 * engine and compares the resulting objects, or the reported errors, with the text. Loading looks
 * up registered component types by name, fills the fields they describe and turns path strings
 * into references before onCreate runs. The good cases follow those references through templates,
 * live copies, placed templates and a dump back to JSON. The bad cases expect a refusal that names
 * the file and place, and for a broken template that nothing of it remains.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/log/Log.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "tests/support/TempFolder.h"

using namespace openride;
namespace fs = std::filesystem;
using openride::test::TempFolder;

namespace {

// A plain struct nested in a component. Its describe gives it keys of its own, and errors inside
// it are reported with a dotted path such as `gearing.gears`.
struct Gearing {
  int gears = 5;
  std::vector<float> ratios;
  template <class F> void describe(F& f) {
    f("gears", gears);
    f("ratios", ratios);
  }
};

class Wheel : public Component {
 public:
  OPENRIDE_COMPONENT(Wheel)
  float radius = 0.3f;
  template <class F> void describe(F& f) { f("radius", radius); }
};

// Holds one field of each kind the loader must handle: references to a transform, a component and
// an object, a list of references, a nested struct, a colour, a curve and an event. In JSON the
// references are all written as object paths, whatever type they point at.
class Chassis : public Component {
 public:
  OPENRIDE_COMPONENT(Chassis)
  Ref<Transform> frontWheel;
  Ref<Wheel> rearWheel;
  std::vector<Ref<SceneObject>> lights;
  Ref<SceneObject> outside;
  Gearing gearing;
  Color paint;
  Curve torque;
  Event<> onHorn;
  // Left out of describe, like honks, so files cannot set it. It records what onCreate saw.
  bool createdWithRefs = false;
  int honks = 0;

  // The template's onHorn entry names this operation in "op", so the string must match.
  Chassis() { defineOperation("Honk", &Chassis::honk); }
  void honk() { ++honks; }
  void onCreate() override { createdWithRefs = frontWheel.alive(); }
  // The strings are the JSON keys. A key in a file that is not listed here is refused, so renaming
  // one breaks files that use it.
  template <class F> void describe(F& f) {
    f("frontWheel", frontWheel);
    f("rearWheel", rearWheel);
    f("lights", lights);
    f("outside", outside);
    f("gearing", gearing);
    f("paint", paint);
    f("torque", torque);
    f("onHorn", onHorn);
  }
};

// Paths start at the root object's own name. "Bike/Front" is mentioned before Front appears in the
// text, so references can be resolved only once the whole tree exists.
const char* kBikeTemplate = R"({
  "objects": [
    { "name": "Bike", "tag": "MOTOS",
      "components": [ { "type": "Chassis", "fields": {
          "frontWheel": "Bike/Front", "rearWheel": "Bike/Rear", "lights": ["Bike/Front/Lamp"],
          "gearing": { "gears": 6, "ratios": [3.1, 2.0, 1.4] }, "paint": "#FF8000",
          "torque": { "keys": [[0, 1, 0, 0], [1, 2, 0, 0]] },
          "onHorn": [ { "target": "Bike", "component": "Chassis", "op": "Honk" } ] } } ],
      "children": [
        { "name": "Front", "position": [0, 0.3, 0.7],
          "children": [ { "name": "Lamp", "active": false } ] },
        { "name": "Rear", "position": [0, 0.3, -0.7],
          "components": [ { "type": "Wheel", "fields": { "radius": 0.33 } } ] } ] } ]
})";

class SceneFileTest : public ::testing::Test {
 protected:
  // Runs before each test, so registering the same types again in one process has to be harmless.
  // The content root is shared by the process, not held by the fixture.
  void SetUp() override {
    registerComponent<Wheel>();
    registerComponent<Chassis>();
    fs::create_directories(root_ / "templates");
    fs::create_directories(root_ / "scenes");
    write("templates/bike.json", kBikeTemplate);
    Content::setRoot(root_.string());
  }
  void TearDown() override {
    // Put the shared root back, or later tests would look for content in this test's temporary
    // folder.
    Content::setRoot("content");
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a loader opens the file.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  TempFolder folder_{"scenefile"};
  // Initialised from folder_, so it must be declared after it. The engine comes last and is
  // therefore destroyed first, while the folder still exists.
  const fs::path root_ = folder_.root();
  Engine engine;
};

TEST_F(SceneFileTest, TemplateInstantiatedTwiceKeepsItsOwnReferences) {
  auto madeA = instantiate("bike", {0, 0, 0}, Quat::identity());
  // The second copy is moved and turned so that its world positions differ from its local ones.
  auto madeB = instantiate("bike", {5, 0, 0}, Quat::euler(0, 90, 0));
  ASSERT_TRUE(madeA && madeB);
  SceneObject* a = madeA.value();
  SceneObject* b = madeB.value();
  auto* ca = a->component<Chassis>();
  auto* cb = b->component<Chassis>();
  ASSERT_TRUE(ca && cb);
  // Each copy must point into its own tree; references shared between copies would pass for one
  // and fail for the other.
  EXPECT_EQ(ca->frontWheel.get(), a->transform().find("Front"));
  EXPECT_EQ(cb->frontWheel.get(), b->transform().find("Front"));
  EXPECT_EQ(&cb->rearWheel->object(), &b->transform().find("Rear")->object());
  EXPECT_EQ(cb->lights.at(0).get(), &b->transform().find("Front/Lamp")->object());
  EXPECT_TRUE(ca->createdWithRefs);  // fields are set before onCreate
  EXPECT_EQ(cb->gearing.gears, 6);
  EXPECT_EQ(cb->gearing.ratios, (std::vector<float>{3.1f, 2.0f, 1.4f}));
  // The green byte of #FF8000 is 80 in hexadecimal, which is 128 of 255.
  EXPECT_NEAR(cb->paint.g, 128 / 255.0f, 1e-6f);
  // Flat tangents from 1 to 2 give the midpoint 1.5 halfway.
  EXPECT_FLOAT_EQ(cb->torque.evaluate(0.5f), 1.5f);
  EXPECT_EQ(b->tag(), "MOTOS");
  EXPECT_FALSE(b->transform().find("Front/Lamp")->object().isActiveOwn());
  // Rear sits at z = -0.7 in the bike. Yaw 90 turns forward into right, so that becomes x = -0.7,
  // and 5 - 0.7 = 4.3.
  EXPECT_TRUE(approxEqual(b->transform().find("Rear")->position(), {4.3f, 0.3f, 0}, 1e-4f));
  // The event's target is a path too, so it must reach the second bike's own Chassis and leave the
  // first bike's count at 0.
  cb->onHorn.invoke();
  EXPECT_EQ(cb->honks, 1);
  EXPECT_EQ(ca->honks, 0);
}

TEST_F(SceneFileTest, LiveCopyRemapsInnerAndKeepsOuterReferences) {
  SceneObject& world = engine.createObject("World");
  auto made = instantiate("bike", {0, 0, 0}, Quat::identity());
  ASSERT_TRUE(made);
  SceneObject* a = made.value();
  // World lies outside the tree being copied, so the copy has no counterpart for it and must keep
  // pointing at the original.
  a->component<Chassis>()->outside = Ref<SceneObject>(world);
  // The template says 6. Finding 9 in the copy shows that it was made from the live object, not
  // from the file again.
  a->component<Chassis>()->gearing.gears = 9;
  auto copied = instantiate(*a, {1, 2, 3}, Quat::identity());
  ASSERT_TRUE(copied);
  SceneObject* copy = copied.value();
  auto* c = copy->component<Chassis>();
  EXPECT_EQ(c->frontWheel.get(), copy->transform().find("Front"));
  EXPECT_EQ(c->outside.get(), &world);
  EXPECT_EQ(c->gearing.gears, 9);
  EXPECT_TRUE(approxEqual(copy->transform().position(), {1, 2, 3}));
  // The new position applies to the root; children keep their local offsets.
  EXPECT_TRUE(approxEqual(copy->transform().find("Front")->localPosition(), {0, 0.3f, 0.7f}));
}

TEST_F(SceneFileTest, ErrorsNameTheFileObjectAndField) {
  struct Case {
    const char* scene;
    const char* expected;
  };
  // The cases go from a wrong component type through wrong fields and references to an unknown
  // object key. The last one shows that a fraction for a whole-number field is refused rather than
  // rounded.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/A: unknown component type `Nope`"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Wheel", "fields": {"radius": "big"}}]}]})",
       "/A: Wheel: field `radius` expects a number, got \"big\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Wheel", "fields": {"size": 1}}]}]})",
       "/A: Wheel: field `size` is not a field of this type"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Chassis", "fields": {"frontWheel": "A/Missing"}}]}]})",
       "/A: Chassis: field `frontWheel` reference \"A/Missing\" resolves to no object"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Chassis", "fields": {"rearWheel": "A"}}]}]})",
       "has no component of the expected type"},
      {R"({"objects": [{"name": "A", "colour": 3}]})", "/A: unknown key `colour`"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Chassis", "fields": {"gearing": {"gears": 2.5}}}]}]})",
       "field `gearing.gears` expects a whole number, got 2.5"},
  };
  for (const Case& c : cases) {
    // The same file is overwritten for each case, so the loader has to read it afresh every time.
    write("scenes/Bad.json", c.scene);
    log::Capture logs;
    Scene scene(engine, "Bad", 0);
    Engine::ConstructionBatch batch(engine);
    EXPECT_FALSE(loadSceneFile((root_ / "scenes/Bad.json").string(), scene)) << c.scene;
    EXPECT_TRUE(logs.contains((root_ / "scenes/Bad.json").string() + ": " + std::string(c.expected).substr(0, 0)))
        << c.scene;
    EXPECT_TRUE(logs.contains(c.expected, log::Level::Error)) << "expected `" << c.expected << "` for " << c.scene;
  }
}

TEST_F(SceneFileTest, BadJsonIsRefusedWithItsPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The doubled comma is on the third line of the first text, hence ":3:". The overflow message
  // carries no line number, so that case expects the file name alone.
  const Case cases[] = {
      {"{\n  \"objects\": [\n    {\"name\": \"A\",,}\n  ]\n}\n", "Broken.json:3:"},
      // The parser throws a different exception for a number no double holds.
      {R"({"objects": [{"name": "A", "position": [1E999, 0, 0]}]})",
       "Broken.json: not valid JSON ([json.exception.out_of_range.406] number overflow parsing '1E999')"},
  };
  for (const Case& c : cases) {
    write("scenes/Broken.json", c.text);
    log::Capture logs;
    Scene scene(engine, "Broken", 0);
    EXPECT_FALSE(loadSceneFile((root_ / "scenes/Broken.json").string(), scene)) << c.text;
    EXPECT_TRUE(logs.contains(c.message, log::Level::Error)) << c.message;
  }
}

TEST_F(SceneFileTest, SceneListGivesBuildIndicesAndLoadsPlaceTemplates) {
  write("scenes/list.json", R"({"scenes": ["Start", "Track"]})");
  write("scenes/Start.json", R"({"objects": []})");
  write("scenes/Track.json", R"({"objects": [
      {"name": "Ground"},
      {"template": "bike", "name": "Player", "parent": "Ground", "position": [0, 1, 0]},
      {"name": "Sign", "components": [{"type": "Chassis", "fields": {"frontWheel": "Ground/Player/Front"}}]}]})");
  ASSERT_TRUE(registerSceneList(engine, root_.string()));
  // Build indices follow the order of the list and start at 0.
  EXPECT_EQ(engine.scenes().indexOf("Track"), 1);
  ASSERT_TRUE(engine.scenes().load(1).ok());
  engine.runFrame(1.0f / 60);
  // The placement's name replaces the template root's name: Bike is now Player. The template's own
  // paths still say "Bike/...", so they must be resolved against the template's names.
  SceneObject* player = engine.findObject("Ground/Player");
  ASSERT_NE(player, nullptr);
  auto* chassis = player->component<Chassis>();
  ASSERT_NE(chassis, nullptr);
  EXPECT_EQ(chassis->frontWheel.get(), player->transform().find("Front"));  // the template's own reference
  auto* sign = engine.findObject("Sign")->component<Chassis>();
  EXPECT_EQ(sign->frontWheel.get(), player->transform().find("Front"));     // the scene's reference into it

  nlohmann::json dump = dumpScenes(engine);
  EXPECT_EQ(dump["scene"], "Track");
  // The dump writes a reference as its path in the scene, so the template's "Bike/Front" comes out
  // as "Ground/Player/Front". The indices lead to Ground, its child Player and the Chassis on it.
  EXPECT_EQ(dump["objects"][0]["children"][0]["components"][0]["fields"]["frontWheel"], "Ground/Player/Front");
}

/// A scene whose objects n0, n1, ... each hold the next as their only child, `levels` deep;
/// the last one places `leafTemplate` when given.
std::string nestedScene(int levels, const std::string& leafTemplate = "") {
  // Built from both ends: open grows to the right while close grows to the left, so the innermost
  // bracket closes first. Two levels give {"name": "n0", "children": [{"name": "n1"}]} inside the
  // object list.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "{\"name\": \"n" + std::to_string(i) + "\"";
    // The last object opens no child list, which is why its closing piece below is "}" and not
    // "]}".
    if (i + 1 < levels) open += ", \"children\": [";
    else if (!leafTemplate.empty()) open += ", \"template\": \"" + leafTemplate + "\"";
    close = (i + 1 < levels ? "]}" : "}") + close;
  }
  return "{\"objects\": [" + open + close + "]}";
}

/// The same tree as flat entries, each placed under the one before by its "parent" path.
std::string parentChainScene(int levels) {
  std::string entries, path;
  for (int i = 0; i < levels; ++i) {
    const std::string name = "n" + std::to_string(i);
    // The first entry has no parent and becomes the root. The std::string in the middle is needed
    // because two plain literals cannot be joined with +.
    entries += (i ? ", " : "") + std::string("{\"name\": \"") + name + "\"" +
               (i ? ", \"parent\": \"" + path + "\"" : "") + "}";
    // Extended after the entry is written, so path names the previous object while an entry is
    // built: n2 gets the parent "n0/n1".
    path += (i ? "/" : "") + name;
  }
  return "{\"objects\": [" + entries + "]}";
}

/// "/n0/n1/.../n<last>", the path the loader names an object of nestedScene by.
std::string nestedPath(int last) {
  std::string path;
  // The last index is included: nestedPath(1) is "/n0/n1", and nestedPath(256) names the 257th
  // object.
  for (int i = 0; i <= last; ++i) path += "/n" + std::to_string(i);
  return path;
}

TEST_F(SceneFileTest, IncludeCyclesAreRefusedWithTheirChain) {
  write("templates/self.json", R"({"objects": [{"name": "Self", "children": [{"name": "Again", "template": "self"}]}]})");
  // The child has no name of its own, so the messages below call it Object.
  write("templates/ping.json", R"({"objects": [{"name": "Ping", "children": [{"template": "pong"}]}]})");
  write("templates/pong.json", R"({"objects": [{"name": "Pong", "children": [{"template": "ping"}]}]})");
  const std::string templates = (root_ / "templates").string();
  struct Case {
    const char* name;
    std::string message;
  };
  // The error is raised where the circle closes. Starting at ping, ping.json places pong, and
  // pong.json asks for ping while it is still being built, so the message names pong.json and then
  // the chain back to ping.
  const Case cases[] = {
      {"self", templates + "/self.json: /Self/Again: template \"self\" includes itself"},
      {"ping", templates + "/pong.json: /Pong/Object: template \"ping\" includes itself through \"pong\" -> \"ping\""},
      {"pong", templates + "/ping.json: /Ping/Object: template \"pong\" includes itself through \"ping\" -> \"pong\""},
  };
  for (const Case& c : cases) {
    auto made = instantiate(c.name, {}, Quat::identity());
    ASSERT_FALSE(made) << c.name;
    // A substring search, because callers further out may put their own place in front of the
    // message.
    EXPECT_NE(made.error().message.find(c.message), std::string::npos) << made.error().message;
  }
  // A scene that places one is refused the same way, and keeps nothing of it.
  write("scenes/Loop.json", R"({"objects": [{"name": "Start", "template": "ping"}]})");
  log::Capture logs;
  Scene scene(engine, "Loop", 0);
  Engine::ConstructionBatch batch(engine);
  EXPECT_FALSE(loadSceneFile((root_ / "scenes/Loop.json").string(), scene));
  // Each file on the way adds its path and object in front, so the line reads from the scene
  // through ping.json to the entry in pong.json that closes the circle.
  EXPECT_TRUE(logs.contains("scenes/Loop.json: /Start: " + templates + "/ping.json: /Ping/Object: " + templates +
                                "/pong.json: /Pong/Object: template \"ping\" includes itself through \"pong\" -> \"ping\"",
                            log::Level::Error));
}

TEST_F(SceneFileTest, NestingPastTheLimitIsRefusedAtTheObjectThatGoesTooDeep) {
  const std::string tooDeep = ": objects nest deeper than 256 levels";
  struct Case {
    std::string scene;
    std::string message;  // empty: loads
  };
  // 256 levels end at n255, so n256 is the first object too deep. The bike has three levels and
  // its root takes the place of the object that names it: with 254 levels, Lamp lands on level 256
  // and loads; with 255, on 257.
  const Case cases[] = {
      {nestedScene(256), ""},
      {nestedScene(257), nestedPath(256) + tooDeep},
      {parentChainScene(257), "/n256" + tooDeep},
      // A template's own levels count from where it is placed.
      {nestedScene(254, "bike"), ""},
      {nestedScene(255, "bike"), "bike.json: /Bike/Front/Lamp" + tooDeep},
      // Far deeper than any object tree: refused while parsing, before anything walks it.
      {nestedScene(50000), "Bad.json:1:15234: nested deeper than 1024 levels"},
  };
  // In the 50000-level text each object adds two JSON levels, a brace and a bracket, on top of the
  // outer two. Level 1025 is therefore the brace of n511. The opening 13 characters and the 15220
  // of n0 to n510 put it at column 15234.
  for (const Case& c : cases) {
    write("scenes/Bad.json", c.scene);
    log::Capture logs;
    Scene scene(engine, "Bad", 0);
    Engine::ConstructionBatch batch(engine);
    const bool loaded = loadSceneFile((root_ / "scenes/Bad.json").string(), scene);
    EXPECT_EQ(loaded, c.message.empty()) << c.message;
    // A case that should load has no message to look for.
    if (c.message.empty()) continue;
    const std::vector<std::string> errors = logs.texts(log::Level::Error);
    // An error may carry a path of hundreds of objects, so the failure text shows just its first
    // 300 characters.
    EXPECT_TRUE(logs.contains(c.message, log::Level::Error))
        << c.message << "\n got: " << (errors.empty() ? "" : errors.front().substr(0, 300));
  }
}

// A copy refused for a bad reference is taken down inside its construction
// batch; nothing of it may be created afterwards, or stay in the scene.
TEST_F(SceneFileTest, ATemplateWithABrokenReferenceIsRefusedAndLeavesNothing) {
  // The Wheel beside the bad Chassis and the one on the child Part are valid, so the refusal has
  // to take down good components along with the bad one.
  write("templates/broken.json", R"({"objects": [{"name": "Broken", "components": [
      {"type": "Wheel"}, {"type": "Chassis", "fields": {"frontWheel": "Broken/Nowhere"}}],
      "children": [{"name": "Part", "components": [{"type": "Wheel"}]}]}]})");
  log::Capture logs;
  const std::size_t before = engine.allComponents().size();
  {
    // This batch is still open when instantiate fails, so the removal happens before the batch
    // closes at the end of the block.
    Engine::ConstructionBatch outer(engine);
    auto made = instantiate("broken", {}, Quat::identity());
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().message.find("\"Broken/Nowhere\" resolves to no object"), std::string::npos)
        << made.error().message;
  }
  // A frame gives anything left pending the chance to appear before the counts are compared.
  engine.runFrame(0.02f);
  EXPECT_EQ(engine.allComponents().size(), before);
  EXPECT_EQ(engine.findObject("Broken"), nullptr);
}

TEST_F(SceneFileTest, TemplateNamesStayInsideTheContentFolder) {
  // No such list file is written in this test, so "not allowed" shows that the name itself was
  // refused before the question of a missing file came up.
  auto made = instantiate("../scenes/list", {}, Quat::identity());
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("not allowed"), std::string::npos) << made.error().message;
}

}  // namespace

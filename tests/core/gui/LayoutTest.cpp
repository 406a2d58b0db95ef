// Where elements end up on screens of other sizes, what the draw list holds,
// and interface elements built from a scene file.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "core/gui/Button.h"
#include "core/gui/GuiComponents.h"
#include "core/gui/Image.h"
#include "core/gui/Slider.h"
#include "core/gui/Text.h"
#include "core/gui/GuiSystem.h"
#include "core/render/Camera.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "tests/core/gui/GuiScene.h"

namespace openride::testing {
namespace {

// The two ratios are blended as powers and not averaged: 1600 x 600 against 800 x 600 gives 2 and
// 1, and an even blend gives 2^0.5 * 1^0.5 = 1.4142, where a plain mean would give 1.5.
TEST(CanvasScale, FollowsWidthHeightOrTheirBlend) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  const Case cases[] = {
      {{1600, 1200}, 0.5f, 2},     // twice the reference both ways
      {{1600, 600}, 0, 2},         // width only
      {{1600, 600}, 1, 1},         // height only
      {{1600, 600}, 0.5f, 1.4142f},  // the geometric middle of 2 and 1
      {{400, 300}, 0.5f, 0.5f},
  };
  gui::Canvas c;
  c.referenceResolution = {800, 600};
  for (const Case& k : cases) {
    c.heightWeight = k.match;
    EXPECT_NEAR(c.scaleFactor(k.screen), k.expected, 1e-3) << k.screen << " match " << k.match;
  }
  c.scaleWithScreen = false;
  // The same screen gave 2 in the first case; with scaling off the reference resolution no longer
  // counts.
  EXPECT_EQ(c.scaleFactor({1600, 1200}), 1);
}

TEST(RectLayoutPlace, AnchorsPivotOffsetsAndScale) {
  Engine engine;
  gui::RectLayout& r = engine.createObject("E").addComponent<gui::RectLayout>();
  const gui::Rect parent{0, 0, 1000, 500};
  struct Case {
    Vec2 aMin, aMax, pivot, pos, size;
    float scale;
    gui::Rect expected;
  };
  // The size is the parent's span between the anchors plus extraSize times the scale, and the
  // pivot is the point of the rectangle that is held in place. In the top-left case at scale 2 the
  // size is 200 x 100, x is 10 * 2 = 20, and y is 500 - 10 * 2 - 100 = 380.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, {450, 225, 100, 50}},   // centred
      {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, 1, {890, 10, 100, 50}},                  // bottom-right corner
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, 1, {10, 10, 980, 480}},              // stretched with margins
      {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 50}, 2, {20, 380, 200, 100}},                 // top-left at scale 2
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40}, 1, {0, 0, 1000, 40}},                      // a bar along the bottom
  };
  for (const Case& c : cases) {
    // The same layout serves all the cases, so the five fields are set anew before it is placed.
    r.anchorMin = c.aMin;
    r.anchorMax = c.aMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.pos;
    r.extraSize = c.size;
    gui::Rect got = r.place(parent, c.scale);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3);
    EXPECT_NEAR(got.y, c.expected.y, 1e-3);
    EXPECT_NEAR(got.width, c.expected.width, 1e-3);
    EXPECT_NEAR(got.height, c.expected.height, 1e-3);
  }
  // The object's scale grows the rectangle about its pivot (a pulsing button).
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = {0, 0};
  r.extraSize = {100, 100};
  r.transform().setLocalScale({2, 2, 1});
  // The pivot is at the parent's centre, (500, 250). Doubling 100 to 200 about it puts the corner
  // at 500 - 100 = 400 and 250 - 100 = 150.
  EXPECT_EQ(r.place(parent, 1), (gui::Rect{400, 150, 200, 200}));
}

using DrawList = GuiScene;

// Receives the events of the button and slider in the scene file test. The operations are defined
// by name in onCreate, and the "op" entries of the JSON must use the same names.
struct Counter : Component {
  OPENRIDE_COMPONENT(Counter)
  int clicks = 0;
  float volume = 0;
  void onCreate() override {
    defineOperation<>("Count", std::function<void()>([this] { ++clicks; }));
    // The float is the slider's new value, handed on by onValueChanged.
    defineOperation<float>("SetVolume", std::function<void(float)>([this](float v) { volume = v; }));
  }
};

TEST_F(DrawList, DrawsInOrderSkipsHiddenAndFillsPartly) {
  gui::Image& back = add<gui::Image>("Back", 0, 0, 800, 600);
  back.color = Color::blue();
  gui::Image& gauge = add<gui::Image>("Gauge", 100, 100, 200, 20);
  gauge.filled = true;
  gauge.fillAmount = 0.25f;
  gui::Text& label = add<gui::Text>("Label", 0, 0, 100, 30);
  label.text = "Olá";
  gui::Image& hidden = add<gui::Image>("Hidden", 0, 0, 10, 10);
  // If it were still drawn, this picture would add six vertices to the twelve expected below.
  hidden.object().setActive(false);

  const gui::GuiDrawList& list = platform->gui().draw();
  ASSERT_EQ(list.commands().size(), 2u) << "the two pictures share a batch, the text is its own";
  const gui::GuiCommand& shapes = list.commands()[0];
  ASSERT_EQ(shapes.vertices.size(), 12u) << "two quads; the hidden one is not drawn";
  EXPECT_EQ(shapes.vertices[0].color, Color::blue()) << "the first sibling is drawn first (below)";
  float maxX = 0;
  // A quad takes six vertices and Back comes first in the batch, so 6 to 11 belong to the gauge.
  for (std::size_t i = 6; i < 12; ++i) maxX = std::max(maxX, shapes.vertices[i].position.x);
  EXPECT_NEAR(maxX, 150, 1e-3) << "a quarter of 200 px from x = 100";
  EXPECT_EQ(list.commands()[1].kind, gui::GuiCommand::Kind::Text);
  EXPECT_EQ(list.commands()[1].text, "Olá");

  gauge.fillShape = gui::Image::FillShape::Radial;
  gauge.fillAmount = 0.5f;
  const gui::GuiDrawList& radial = platform->gui().draw();
  for (const gui::GuiVertex& v : radial.commands()[0].vertices) {
    // Back is blue, so white picks out the gauge, whose centre is at x = 100 + 200 / 2 = 200.
    if (v.color == Color::white()) {
      EXPECT_GE(v.position.x, 200 - 1e-3) << "half a turn from 12 o'clock is the right half";
    }
  }
}

TEST_F(DrawList, SceneFileBuildsACanvasWithAWiredButton) {
  // The scene file names its components by type, so the types have to be registered before it is
  // loaded.
  gui::registerGuiComponents();
  registerComponent<Counter>();
  auto doc = nlohmann::json::parse(R"({"objects": [
    {"name": "Logic", "components": [{"type": "Counter"}]},
    {"name": "Menu", "components": [{"type": "Canvas", "fields": {"referenceResolution": [400, 300]}}],
     "children": [
       {"name": "Play", "components": [
         {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "anchoredPosition": [10, 10], "extraSize": [100, 40]}},
         {"type": "Image", "fields": {"color": [0.2, 0.8, 0.2, 1]}},
         {"type": "Button", "fields": {"onClick": [{"target": "Logic", "component": "Counter", "op": "Count"}]}}]},
       {"name": "Volume", "components": [
         {"type": "RectLayout", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "extraSize": [200, 20]}},
         {"type": "Slider", "fields": {"minValue": -80, "maxValue": 0, "value": -80,
            "onValueChanged": [{"target": "Logic", "component": "Counter", "op": "SetVolume"}]}}]}]}]})");
  {
    // The block ends the construction batch before the first frame runs.
    Engine::ConstructionBatch batch(*engine);
    ASSERT_TRUE(loadSceneJson(doc, "menu.json", engine->activeScene()));
  }
  frame();
  auto* logic = engine->findObject("Logic")->component<Counter>();
  // Reference 400 x 300 on 800 x 600: everything is twice as large.
  tap({2 * 10 + 5, 2 * 10 + 5});
  // At scale 2 the button covers (20, 20) to (220, 100), so the tap at (25, 25) lands just inside
  // its corner. Without the scaling it would cover (10, 10) to (110, 50).
  EXPECT_EQ(logic->clicks, 1);
  tap({400, 300});  // the slider's middle
  // Halfway along a range of -80 to 0 is -40. The counter's volume starts at 0, so this value can
  // only have come through the event.
  EXPECT_NEAR(logic->volume, -40, 1e-3);
}

}  // namespace
}  // namespace openride::testing

namespace openride::testing {
namespace {

// A canvas in the world sits where the camera sees its object, shrinks with
// the distance, and is left out behind the camera.
class WorldCanvasTest : public GuiScene {};

TEST_F(WorldCanvasTest, FollowsTheCamerasViewOfItsObject) {
  SceneObject& eye = engine->createObject("Eye");
  eye.setTag("MainCamera");
  auto& camera = eye.addComponent<render::Camera>();
  camera.fieldOfView = 90;  // tan(45°) = 1: at 10 m the screen's height spans 20 m
  SceneObject& label = engine->createObject("Label");
  auto& world = label.addComponent<gui::Canvas>();
  world.worldSpace = true;
  world.referenceResolution = {200, 50};
  world.unitsPerMetre = 100;  // 2 m by 0.5 m
  auto& text = label.addComponent<gui::Text>();

  struct Case {
    Vec3 at;
    bool shown;
    gui::Rect expected;  // pixels of the 800 x 600 screen, from its bottom-left corner
  };
  // The offset from the middle of the screen scales like the size: at 10 m, 5 m to the right is
  // 150 px and 2.5 m up is 75 px, so the third label is centred on (550, 375).
  const Case cases[] = {
      {{0, 0, 10}, true, {400 - 30, 300 - 7.5f, 60, 15}},       // 600 px / 20 m = 30 px per metre
      {{0, 0, 20}, true, {400 - 15, 300 - 3.75f, 30, 7.5f}},    // twice as far, half the size
      {{5, 2.5f, 10}, true, {550 - 30, 375 - 7.5f, 60, 15}},    // right of and above the middle
      {{0, 0, -10}, false, {}},                                 // behind the camera
  };
  text.setText("12 m");
  auto& gui = *gui::GuiSystem::find();
  for (const Case& c : cases) {
    label.transform().setPosition(c.at);
    // The fixture's own canvas has no elements, so any command in the list comes from the label.
    EXPECT_EQ(gui.draw().commands().empty(), !c.shown) << c.at;
    // A label behind the camera has no expected rectangle to compare.
    if (!c.shown) continue;
    EXPECT_NEAR(text.rect().x, c.expected.x, 0.01f) << c.at;
    EXPECT_NEAR(text.rect().y, c.expected.y, 0.01f) << c.at;
    EXPECT_NEAR(text.rect().width, c.expected.width, 0.01f) << c.at;
    EXPECT_NEAR(text.rect().height, c.expected.height, 0.01f) << c.at;
  }
}

// Both buttons lie under the tested point: the label covers 60 x 15 px around (400, 300), and the
// screen's button spans 350 to 450 by 280 to 320. The world canvas has the higher sortOrder, 5
// against 0, so order alone would pick the label.
TEST_F(WorldCanvasTest, LiesUnderTheScreensCanvasesWhateverItsOrder) {
  SceneObject& eye = engine->createObject("Eye");
  eye.setTag("MainCamera");
  eye.addComponent<render::Camera>().fieldOfView = 90;
  SceneObject& label = engine->createObject("Label");
  label.transform().setPosition({0, 0, 10});
  auto& world = label.addComponent<gui::Canvas>();
  world.worldSpace = true;
  world.sortOrder = 5;
  world.referenceResolution = {200, 50};
  label.addComponent<gui::Button>();
  auto& onScreen = add<gui::Button>("Screen", 350, 280, 100, 40);  // over the label's middle, (400, 300)
  frame();
  EXPECT_EQ(gui::GuiSystem::find()->elementAt({400, 300}), &onScreen);
}

}  // namespace
}  // namespace openride::testing

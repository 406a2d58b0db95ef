// Which element a press, drag and release reach.
#include <gmock/gmock.h>

#include <deque>

#include "core/gui/Button.h"
#include "core/gui/Image.h"
#include "core/gui/ScrollList.h"
#include "core/gui/Slider.h"
#include "tests/core/gui/GuiScene.h"

namespace openride::testing {
namespace {

struct Counts {
  int down = 0, up = 0, click = 0;
};

class PointerRouting : public GuiScene {
 protected:
  Counts& watch(gui::Button& b) {
    Counts* c = &counts_.emplace_back();
    b.onPointerDown.addListener([c] { ++c->down; });
    b.onPointerUp.addListener([c] { ++c->up; });
    b.onClick.addListener([c] { ++c->click; });
    return *c;
  }

 private:
  std::deque<Counts> counts_;  // stable addresses for the listeners
};

TEST_F(PointerRouting, PressReleaseInsideIsAClickAndReleaseOutsideIsNot) {
  gui::Button& b = add<gui::Button>("Play", 100, 100, 200, 50);
  Counts& c = watch(b);
  press(0, {150, 120});
  EXPECT_EQ(c.down, 1);
  EXPECT_TRUE(b.pressed());
  EXPECT_EQ(c.up, 0);
  release(0, {150, 120});
  EXPECT_EQ(c.up, 1);
  EXPECT_EQ(c.click, 1);
  EXPECT_FALSE(b.pressed());

  // Dragged off before letting go: press and release, but no click.
  press(0, {150, 120});
  drag(0, {500, 500});
  release(0, {500, 500});
  EXPECT_EQ(c.down, 2);
  EXPECT_EQ(c.up, 2);
  EXPECT_EQ(c.click, 1);
}

TEST_F(PointerRouting, ReleaseGoesToTheElementThatTookThePressEvenOverAnother) {
  gui::Button& a = add<gui::Button>("A", 0, 0, 100, 100);
  gui::Button& b = add<gui::Button>("B", 200, 0, 100, 100);
  Counts& ca = watch(a);
  Counts& cb = watch(b);
  press(0, {50, 50});
  drag(0, {250, 50});
  release(0, {250, 50});
  EXPECT_EQ(ca.down, 1);
  EXPECT_EQ(ca.up, 1);
  EXPECT_EQ(ca.click, 0);
  EXPECT_EQ(cb.down + cb.up + cb.click, 0);
}

TEST_F(PointerRouting, TopmostElementTakesThePress) {
  // Later siblings draw over earlier ones; a canvas of higher sort order over both.
  gui::Button& under = add<gui::Button>("Under", 0, 0, 200, 200);
  gui::Button& over = add<gui::Button>("Over", 50, 50, 100, 100);
  Counts& cu = watch(under);
  Counts& co = watch(over);
  tap({100, 100});
  EXPECT_EQ(co.click, 1);
  EXPECT_EQ(cu.click, 0);
  tap({10, 10});  // outside the top one: the one below gets it
  EXPECT_EQ(cu.click, 1);

  gui::Canvas& popupCanvas = addCanvas("Popup", 5);
  gui::Button& top = add<gui::Button>("Top", &popupCanvas.transform(), 0, 0, 120, 120);
  Counts& ct = watch(top);
  tap({100, 100});
  EXPECT_EQ(ct.click, 1);
  EXPECT_EQ(co.click, 1);

  // Sort order, not creation order, decides.
  popupCanvas.sortOrder = -1;
  tap({100, 100});
  EXPECT_EQ(co.click, 2);
  EXPECT_EQ(ct.click, 1);
}

TEST_F(PointerRouting, APictureOnTopSwallowsThePressAndALabelLetsItThrough) {
  gui::Button& b = add<gui::Button>("B", 0, 0, 200, 200);
  Counts& c = watch(b);
  gui::Image& cover = add<gui::Image>("Cover", 0, 0, 100, 100);
  tap({50, 50});
  EXPECT_EQ(c.down, 0) << "an opaque picture above blocks the button";
  cover.pressable = false;
  tap({50, 50});
  EXPECT_EQ(c.click, 1);
  // A picture inside the button (its face) passes the press up to the button.
  add<gui::Image>("Face", &b.transform(), 0, 0, 200, 200);
  tap({150, 150});
  EXPECT_EQ(c.click, 2);
}

TEST_F(PointerRouting, HiddenElementsReceiveNothing) {
  gui::Button& under = add<gui::Button>("Under", 0, 0, 200, 200);
  gui::Button& over = add<gui::Button>("Over", 0, 0, 200, 200);
  Counts& cu = watch(under);
  Counts& co = watch(over);

  over.object().setActive(false);
  tap({100, 100});
  EXPECT_EQ(co.down + co.click, 0);
  EXPECT_EQ(cu.click, 1) << "a hidden element doesn't block either";

  // A hidden parent hides its children.
  SceneObject& panel = engine->createObject("Panel", &canvas->transform());
  panel.addComponent<gui::RectLayout>();
  gui::Button& child = add<gui::Button>("Child", &panel.transform(), 0, 0, 10, 10);
  Counts& cc = watch(child);
  panel.setActive(false);
  over.object().setActive(true);
  over.setEnabled(false);  // a disabled component is as good as hidden
  tap({100, 100});
  EXPECT_EQ(cc.down + co.down, 0);
  EXPECT_EQ(cu.click, 2);

  // Hidden while held: the release never arrives, and the button is no longer pressed.
  press(0, {100, 100});
  EXPECT_TRUE(under.pressed());
  under.object().setActive(false);
  release(0, {100, 100});
  EXPECT_EQ(cu.up, 2);
  EXPECT_FALSE(under.pressed());
}

TEST_F(PointerRouting, EachFingerIsRoutedOnItsOwn) {
  gui::Button& throttle = add<gui::Button>("Throttle", 600, 0, 200, 200);
  gui::Button& brake = add<gui::Button>("Brake", 0, 0, 200, 200);
  Counts& ct = watch(throttle);
  Counts& cb = watch(brake);
  press(1, {700, 100});
  press(2, {100, 100});
  EXPECT_TRUE(throttle.pressed());
  EXPECT_TRUE(brake.pressed());
  EXPECT_EQ(engine->service<input::InputState>()->touchCount(), 2);
  release(1, {700, 100});
  EXPECT_FALSE(throttle.pressed());
  EXPECT_TRUE(brake.pressed()) << "lifting one finger must not release the other button";
  release(2, {100, 100});
  EXPECT_EQ(ct.click, 1);
  EXPECT_EQ(cb.click, 1);
}

TEST_F(PointerRouting, DragStartedOnARowScrollsTheListAndDoesNotClickTheRow) {
  gui::ScrollList& list = add<gui::ScrollList>("List", 0, 0, 200, 200);
  gui::RectLayout& content = engine->createObject("Content", &list.transform()).addComponent<gui::RectLayout>();
  content.anchorMin = content.anchorMax = {0, 1};
  content.pivot = {0, 1};
  content.extraSize = {200, 600};  // three screens of rows
  list.content = Ref<gui::RectLayout>(content);
  gui::Button& row = add<gui::Button>("Row", &content.transform(), 0, 500, 200, 100);
  Counts& cr = watch(row);
  std::vector<float> positions;
  list.onValueChanged.addListener([&](float v) { positions.push_back(v); });
  frame();

  press(0, {100, 150});
  EXPECT_EQ(cr.down, 1);
  drag(0, {100, 350});  // 200 px up of a 400 px overhang
  release(0, {100, 350});
  EXPECT_EQ(cr.click, 0);
  ASSERT_FALSE(positions.empty());
  EXPECT_NEAR(list.verticalPosition(), 0.5f, 1e-4);

  // Rows scrolled out of the window can't be pressed through it.
  drag(0, {0, 0});
  frame();
  EXPECT_EQ(platform->gui().elementAt({100, 450}), nullptr);
}

TEST_F(PointerRouting, ScriptedElementPressGoesThroughThePointerPath) {
  gui::Button& b = add<gui::Button>("Play", 100, 100, 200, 50);
  Counts& c = watch(b);
  platform->script().clickElement(0, "Canvas/Play");
  frame();
  frame();
  EXPECT_EQ(c.click, 1);
  // Covered by a picture, the scripted finger is blocked like a real one.
  add<gui::Image>("Cover", 0, 0, 800, 600);
  platform->script().clickElement(0, "Canvas/Play");
  frame();
  frame();
  EXPECT_EQ(c.click, 1);
  platform->script().clickElement(0, "Canvas/Missing");
  frame();
  EXPECT_THAT(platform->script().errors(), ::testing::Contains(::testing::HasSubstr("Canvas/Missing")));
}

}  // namespace
}  // namespace openride::testing

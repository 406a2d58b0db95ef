// The controls: what pressing, dragging and typing do to their values and events.
#include <gmock/gmock.h>

#include "core/gui/Button.h"
#include "core/gui/ColorPicker.h"
#include "core/gui/Dropdown.h"
#include "core/gui/FloatingJoystick.h"
#include "core/gui/Text.h"
#include "core/gui/TextInput.h"
#include "core/gui/Toggle.h"
#include "core/gui/Slider.h"
#include "tests/core/gui/GuiScene.h"

namespace openride::testing {
namespace {

using Widgets = GuiScene;

TEST_F(Widgets, SliderFollowsTheFingerWithinItsRange) {
  gui::Slider& s = add<gui::Slider>("Volume", 100, 100, 400, 20);
  s.minValue = -80;
  s.maxValue = 0;
  s.setValueSilently(-80);
  std::vector<float> heard;
  s.onValueChanged.addListener([&](float v) { heard.push_back(v); });

  press(0, {300, 110});  // half way
  EXPECT_NEAR(s.value, -40, 1e-4);
  drag(0, {400, 110});
  EXPECT_NEAR(s.value, -20, 1e-4);
  drag(0, {900, 110});  // past the end: clamped
  EXPECT_EQ(s.value, 0);
  release(0, {900, 110});
  EXPECT_THAT(heard, ::testing::ElementsAre(::testing::FloatNear(-40, 1e-4), ::testing::FloatNear(-20, 1e-4), 0.f));

  s.setValue(0);  // no change, no event
  EXPECT_EQ(heard.size(), 3u);
  s.setValue(7);
  EXPECT_EQ(s.value, 0) << "set values are clamped too";

  s.integersOnly = true;
  s.minValue = 0;
  s.maxValue = 5;
  s.direction = gui::Slider::Direction::RightToLeft;
  press(0, {180, 110});  // 20% from the left: 80% of a reversed bar, 4 after rounding
  EXPECT_EQ(s.value, 4);
  release(0, {180, 110});
}

TEST_F(Widgets, DropdownOpensSelectsAndClosesOnAPressElsewhere) {
  gui::Dropdown& d = add<gui::Dropdown>("Quality", 100, 400, 200, 40);
  d.options = {"Low", "Medium", "High"};
  gui::Button& behind = add<gui::Button>("Behind", 0, 0, 800, 300);
  int clicks = 0;
  behind.onClick.addListener([&] { ++clicks; });
  std::vector<int> picked;
  d.onValueChanged.addListener([&](int v) { picked.push_back(v); });

  tap({150, 420});
  ASSERT_TRUE(d.isOpen());
  // Options hang below the box, one box-height each: "High" is the third row.
  tap({150, 400 - 40 * 2 - 20});
  EXPECT_FALSE(d.isOpen());
  EXPECT_THAT(picked, ::testing::ElementsAre(2));
  EXPECT_EQ(d.selectedText(), "High");
  EXPECT_EQ(clicks, 0) << "the option row lies over the button: the list took the press";

  tap({150, 420});
  ASSERT_TRUE(d.isOpen());
  tap({700, 100});  // outside the list, on the button
  EXPECT_FALSE(d.isOpen());
  EXPECT_EQ(clicks, 0) << "the press that closes a list does nothing else";
  tap({700, 100});
  EXPECT_EQ(clicks, 1);

  // Selecting the option already chosen raises nothing; code can rebuild the list.
  tap({150, 420});
  tap({150, 400 - 40 * 2 - 20});
  EXPECT_EQ(picked.size(), 1u);
  d.removeOptions();
  d.appendOptions({"Red", "Blue"});
  d.setValue(9);
  EXPECT_EQ(d.value, 1);
  EXPECT_EQ(d.selectedText(), "Blue");
}

TEST_F(Widgets, TextInputEditsAndEndsItsShownTextWithTheZeroWidthSpace) {
  gui::TextInput& in = add<gui::TextInput>("ServerName", 100, 100, 300, 40);
  gui::Text& label = add<gui::Text>("Label", &in.transform(), 0, 0, 300, 40);
  in.label = Ref<gui::Text>(label);
  frame();
  const std::string marker = "\xE2\x80\x8B";
  EXPECT_EQ(label.text, marker) << "even an empty field shows the end marker";

  std::vector<std::string> ended;
  in.onEditEnded.addListener([&](std::string v) { ended.push_back(v); });
  type("ignored");  // not focused yet
  EXPECT_EQ(in.text, "");
  tap({150, 120});
  ASSERT_TRUE(in.focused());
  type("Sala ");
  type("\xC3\xA1");  // á, two bytes
  EXPECT_EQ(in.text, "Sala \xC3\xA1");
  EXPECT_EQ(label.text, "Sala \xC3\xA1" + marker);
  EXPECT_EQ(in.shownText(), in.text + marker);
  key(input::Key::Backspace);
  EXPECT_EQ(in.text, "Sala ") << "backspace removes the whole last character";
  key(input::Key::Enter);
  EXPECT_FALSE(in.focused());
  EXPECT_THAT(ended, ::testing::ElementsAre("Sala "));

  // A press elsewhere ends the edit too.
  tap({150, 120});
  type("X");
  tap({700, 500});
  EXPECT_THAT(ended, ::testing::ElementsAre("Sala ", "Sala X"));

  in.clear();
  EXPECT_EQ(label.text, marker);
  in.setText("abc" + marker + "d");  // a pasted marker is not part of the value
  EXPECT_EQ(in.text, "abcd");
}

TEST_F(Widgets, TextInputLimitsAndFiltersWhatIsTyped) {
  struct Case {
    gui::TextInput::Accepts type;
    int limit;
    std::string typed;
    std::string expected;
  };
  const Case cases[] = {
      {gui::TextInput::Accepts::AnyText, 4, "abcdef", "abcd"},
      {gui::TextInput::Accepts::AnyText, 2, "\xC3\xA1\xC3\xA9\xC3\xAD", "\xC3\xA1\xC3\xA9"},  // code points, not bytes
      {gui::TextInput::Accepts::WholeNumber, 0, "-12a3-", "-123"},
      {gui::TextInput::Accepts::Decimal, 0, "1.5.2x", "1.52"},
      {gui::TextInput::Accepts::AnyText, 0, "a\tb\nc", "abc"},
  };
  gui::TextInput& in = add<gui::TextInput>("Field", 0, 0, 300, 40);
  for (const Case& c : cases) {
    in.accepts = c.type;
    in.maxLength = c.limit;
    in.clear();
    tap({10, 10});
    type(c.typed);
    EXPECT_EQ(in.text, c.expected) << "typed " << c.typed;
  }
}

TEST_F(Widgets, FloatingJoystickAppearsWhereTheFingerLandsAndReadsMinusOneToOne) {
  gui::FloatingJoystick& j = add<gui::FloatingJoystick>("Joystick", 0, 0, 400, 600);
  j.backgroundSize = 200;  // radius 100 px
  EXPECT_FALSE(j.held());
  press(3, {150, 300});
  EXPECT_TRUE(j.held());
  EXPECT_EQ(j.center(), Vec2(150, 300));
  EXPECT_EQ(j.horizontal(), 0);

  struct Case {
    Vec2 finger;
    float h, v;
  };
  const Case cases[] = {
      {{200, 300}, 0.5f, 0},       // half way right
      {{150, 240}, 0, -0.6f},      // pulled down: a wheelie in joystick mode
      {{400, 300}, 1, 0},          // beyond the rim: clamped to the circle
      {{250, 400}, 0.7071f, 0.7071f},
  };
  for (const Case& c : cases) {
    drag(3, c.finger);
    EXPECT_NEAR(j.horizontal(), c.h, 1e-3) << c.finger;
    EXPECT_NEAR(j.vertical(), c.v, 1e-3) << c.finger;
    EXPECT_LE(j.direction().length(), 1.0001f);
  }
  release(3, {250, 400});
  EXPECT_FALSE(j.held());
  EXPECT_EQ(j.direction(), Vec2(0, 0));

  j.deadZone = 0.2f;
  press(0, {100, 100});
  drag(0, {110, 100});
  EXPECT_EQ(j.horizontal(), 0) << "inside the dead zone";
  // Hiding the stick while held lets go of it.
  j.object().setActive(false);
  EXPECT_FALSE(j.held());
  EXPECT_EQ(j.direction(), Vec2(0, 0));
}

TEST_F(Widgets, ColorPickerPicksSaturationValueAndHue) {
  gui::ColorPicker& p = add<gui::ColorPicker>("Picker", 0, 0, 400, 200);
  p.hueStripWidth = 0.1f;  // strip on the right 40 px, square 0..350
  std::vector<Color> heard;
  p.onColorChanged.addListener([&](Color c) { heard.push_back(c); });
  p.setColor(Color::red());
  ASSERT_EQ(heard.size(), 1u);
  press(0, {175, 100});  // middle of the square
  EXPECT_NEAR(p.saturation(), 0.5f, 1e-3);
  EXPECT_NEAR(p.value(), 0.5f, 1e-3);
  EXPECT_NEAR(p.hue(), 0, 1e-3) << "the square leaves the hue alone";
  release(0, {175, 100});
  press(0, {380, 200.f / 3});  // a third up the hue strip: green
  EXPECT_NEAR(p.hue(), 1.f / 3, 1e-3);
  drag(0, {100, 200.f / 3});  // a drag that began on the strip stays on it
  EXPECT_NEAR(p.saturation(), 0.5f, 1e-3);
  release(0, {100, 200.f / 3});
  Color c = heard.back();
  EXPECT_NEAR(c.g, 0.5f, 1e-3);
  EXPECT_NEAR(c.r, 0.25f, 1e-3);
  size_t n = heard.size();
  p.setColor(p.color());
  EXPECT_EQ(heard.size(), n) << "the same colour again is no change";
}

TEST_F(Widgets, ToggleFlipsOnClickAndNotOnPress) {
  gui::Toggle& t = add<gui::Toggle>("Shadows", 0, 0, 40, 40);
  std::vector<bool> heard;
  t.onValueChanged.addListener([&](bool v) { heard.push_back(v); });
  press(0, {20, 20});
  EXPECT_FALSE(t.checked);
  release(0, {20, 20});
  EXPECT_TRUE(t.checked);
  t.interactable = false;
  tap({20, 20});
  EXPECT_TRUE(t.checked);
  t.setChecked(false);
  EXPECT_THAT(heard, ::testing::ElementsAre(true, false));
}

}  // namespace
}  // namespace openride::testing

#pragma once
// A value between a minimum and a maximum set by pressing or dragging along the bar.
#include "core/gui/GuiElement.h"
#include "core/math/Color.h"
#include "core/reflect/EnumNames.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class Slider : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Slider)

  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  /// Scene value; set it at run time with setValue so listeners hear of it.
  float value = 0;
  /// Rounds the value to whole numbers (a quality index, a count).
  bool integersOnly = false;
  Direction direction = Direction::LeftToRight;
  bool interactable = true;
  Color trackColor{0.3f, 0.3f, 0.3f, 1};
  Color fillColor{0.2f, 0.6f, 1, 1};
  Color knobColor{1, 1, 1, 1};
  Event<float> onValueChanged;

  template <class F>
  void describe(F& f) {
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("value", value);
    f("integersOnly", integersOnly);
    f("direction", direction);
    f("interactable", interactable);
    f("trackColor", trackColor);
    f("fillColor", fillColor);
    f("knobColor", knobColor);
    f("onValueChanged", onValueChanged);
  }

  /// Clamps (and rounds) the value; raises onValueChanged when it changes.
  void setValue(float v);
  void setValueSilently(float v) { value = constrain(v); }
  /// Where the value lies between minimum and maximum (0..1).
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  void pointerDown(const PointerData& p) override { follow(p); }
  void pointerDrag(const PointerData& p) override { follow(p); }

 private:
  float constrain(float v) const;
  void follow(const PointerData& p);
  bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
};

constexpr EnumNames<Slider::Direction, 4> describeEnum(Slider::Direction) {
  return {{{Slider::Direction::LeftToRight, "leftToRight"},
           {Slider::Direction::RightToLeft, "rightToLeft"},
           {Slider::Direction::BottomToTop, "bottomToTop"},
           {Slider::Direction::TopToBottom, "topToBottom"}}};
}

}  // namespace openride::gui

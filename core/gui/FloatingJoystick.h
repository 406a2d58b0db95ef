#pragma once
// An on-screen stick that appears where the finger lands inside its area and
// reads the finger's offset from there: horizontal and vertical in -1..1.
#include "core/gui/GuiElement.h"
#include "core/math/Color.h"

namespace openride::gui {

class FloatingJoystick : public GuiElement {
 public:
  OPENRIDE_COMPONENT(FloatingJoystick)

  /// Diameter of the stick's base (canvas units); a finger at its rim reads 1.
  float backgroundSize = 160;
  /// Diameter of the knob (canvas units).
  float knobSize = 64;
  /// How far the knob travels, as a fraction of the base's radius.
  float knobTravel = 1;
  /// Offsets shorter than this (fraction of the radius) read as 0.
  float deadZone = 0;
  Color backgroundColor{1, 1, 1, 0.35f};
  Color knobColor{1, 1, 1, 0.8f};

  template <class F>
  void describe(F& f) {
    f("backgroundSize", backgroundSize);
    f("knobSize", knobSize);
    f("knobTravel", knobTravel);
    f("deadZone", deadZone);
    f("backgroundColor", backgroundColor);
    f("knobColor", knobColor);
  }

  float horizontal() const { return input_.x; }
  float vertical() const { return input_.y; }
  Vec2 direction() const { return input_; }
  /// Shown: a finger is on it.
  bool held() const { return held_; }
  /// Centre of the base while held (pixels).
  Vec2 center() const { return center_; }

  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  void pointerDown(const PointerData& p) override;
  void pointerDrag(const PointerData& p) override;
  void pointerUp(const PointerData&) override { reset(); }
  void onDisable() override { reset(); }

 private:
  void reset() {
    held_ = false;
    input_ = {};
  }
  Vec2 center_;
  Vec2 input_;
  bool held_ = false;
};

}  // namespace openride::gui

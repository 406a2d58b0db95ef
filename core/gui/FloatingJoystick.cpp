/*
 * Turns a finger's offset from its landing point into a vector no longer than 1, which draw() uses
 * to place the knob.
 */
#include "core/gui/FloatingJoystick.h"

namespace openride::gui {

void FloatingJoystick::pointerDown(const PointerData& p) {
  held_ = true;
  center_ = p.position;
  input_ = {};
}

void FloatingJoystick::pointerDrag(const PointerData& p) {
  if (!held_) return;
  float radius = backgroundSize * 0.5f * p.scale;
  if (radius <= 0) return;
  Vec2 v = (p.position - center_) / radius;
  float len = v.length();
  // With a radius of 80 pixels, a pull of 120 reads 1.5 and is cut to 1, direction kept.
  if (len > 1) v = v / len;
  input_ = len < deadZone ? Vec2{} : v;
}

void FloatingJoystick::draw(GuiDrawList& list, const Rect&, float scale) {
  if (!held_) return;
  float radius = backgroundSize * 0.5f * scale;
  list.addDisc(center_, radius, backgroundColor);
  list.addDisc(center_ + input_ * (radius * knobTravel), knobSize * 0.5f * scale, knobColor);
}

}  // namespace openride::gui

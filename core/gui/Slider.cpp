/*
 * Turns a pointer position along the bar into a value, and the value back into a fill and a knob.
 * Presses and drags share one path that ends in setValue, which limits the value and tells
 * listeners.
 */
#include "core/gui/Slider.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::gui {

float Slider::constrain(float v) const {
  // The bounds are put in order first, so a slider whose minimum is the larger one still clamps.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = math::clamp(v, lo, hi);
  if (integersOnly) v = std::round(v);
  return v;
}

void Slider::setValue(float v) {
  float next = constrain(v);
  // Compared after rounding, so dragging from 2.2 to 2.4 with integersOnly raises no event.
  if (next == value) return;
  value = next;
  onValueChanged.invoke(value);
}

float Slider::normalizedValue() const { return math::inverseLerp(minValue, maxValue, value); }

void Slider::setNormalizedValue(float t) { setValue(math::lerpUnclamped(minValue, maxValue, math::clamp01(t))); }

void Slider::follow(const PointerData& p) {
  if (!interactable) return;
  Vec2 n = p.rect.normalized(p.position);
  float t = horizontal() ? n.x : n.y;
  // From right to left, a press a quarter of the way across gives 0.75.
  setNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::draw(GuiDrawList& list, const Rect& r, float) {
  list.addRect(r, trackColor);
  float t = normalizedValue();
  Rect fill = r;
  Vec2 handle;
  if (horizontal()) {
    fill.width = r.width * t;
    // A reversed fill grows from the far edge, and the knob sits on its moving end.
    if (reversed()) fill.x = r.xMax() - fill.width;
    handle = {reversed() ? fill.x : fill.xMax(), r.y + r.height * 0.5f};
  } else {
    fill.height = r.height * t;
    if (reversed()) fill.y = r.yMax() - fill.height;
    handle = {r.x + r.width * 0.5f, reversed() ? fill.y : fill.yMax()};
  }
  list.addRect(fill, fillColor);
  float knob = (horizontal() ? r.height : r.width) * 0.75f;
  list.addDisc(handle, knob, knobColor, 20);
}

}  // namespace openride::gui

/*
 * Changes the on/off value with a notification and draws it as a square against the left edge,
 * centred vertically.
 */
#include "core/gui/Toggle.h"

#include <algorithm>

namespace openride::gui {

void Toggle::setChecked(bool on) {
  if (on == checked) return;
  checked = on;
  onValueChanged.invoke(checked);
}

void Toggle::draw(GuiDrawList& list, const Rect& r, float) {
  float side = std::min(r.width, r.height);
  Rect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
  list.addRect(box, boxColor);
  if (checked) {
    // The tick leaves a fifth of the side free all round: a 20-pixel box gets a 12-pixel tick.
    float inset = side * 0.2f;
    list.addRect({box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset}, checkColor);
  }
}

}  // namespace openride::gui

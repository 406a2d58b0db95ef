#include "core/gui/Toggle.h"

#include <algorithm>

namespace openride {

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  onValueChanged.invoke(isOn);
}

void Toggle::draw(GuiDrawList& list, const Rect& r, float) {
  float side = std::min(r.width, r.height);
  Rect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
  list.addRect(box, boxColor);
  if (isOn) {
    float inset = side * 0.2f;
    list.addRect({box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset}, checkColor);
  }
}

}  // namespace openride

#include "core/gui/ScrollList.h"

#include <algorithm>

#include "core/math/MathUtil.h"

namespace openride::gui {

void ScrollList::onStart() {
  if (RectLayout* c = content.get()) {
    baseY_ = c->anchoredPosition.y;
    haveBase_ = true;
  }
}

float ScrollList::overhang() const {
  const RectLayout* c = content.get();
  if (!c) return 0;
  return std::max(0.f, c->screenRect().height - rect().height);
}

void ScrollList::setVerticalPosition(float p) {
  p = math::clamp01(p);
  if (p == position_) return;
  position_ = p;
  applyPosition();
  onValueChanged.invoke(position_);
}

void ScrollList::applyPosition() {
  RectLayout* c = content.get();
  if (!c) return;
  if (!haveBase_) onStart();
  float s = scale() > 0 ? scale() : 1.f;
  // At the top the content sits where the scene put it; lower positions lift it.
  c->anchoredPosition.y = baseY_ + (1 - position_) * overhang() / s;
}

void ScrollList::pointerDrag(const PointerData& p) {
  float range = overhang();
  if (range <= 0) return;
  // The content follows the finger: dragging up shows what is further down.
  setVerticalPosition(position_ - p.delta.y / range);
}

void ScrollList::draw(GuiDrawList& list, const Rect& r, float) {
  if (backgroundColor.a > 0) list.addRect(r, backgroundColor);
}

}  // namespace openride::gui

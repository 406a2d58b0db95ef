/*
 * Finds the anchor points in pixels, then the size, then the pivot, and steps back from the pivot
 * to the lower-left corner.
 */
#include "core/gui/RectLayout.h"

#include "core/scene/Transform.h"

namespace openride::gui {

Rect RectLayout::place(const Rect& parent, float scale) const {
  Vec2 aMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vec2 aMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  Vec3 s = transform().localScale();
  Vec2 size{(aMax.x - aMin.x + extraSize.x * scale) * s.x, (aMax.y - aMin.y + extraSize.y * scale) * s.y};
  Vec2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x * scale,
               aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y * scale};
  // With the default fields, a parent 800 wide at x 0 and scale 2, the pivot is at 400, the width
  // 200 and x 300.
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

}  // namespace openride::gui

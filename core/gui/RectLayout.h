#pragma once
// An anchored rectangle: where an interface element sits inside its parent's
// rectangle. Anchors are fractions of the parent; the offsets and size are in
// canvas units. The object's local scale scales the rectangle about its pivot.
#include "core/gui/GuiRect.h"
#include "core/math/Vec2.h"
#include "core/scene/Component.h"

namespace openride::gui {

class RectLayout : public Component {
 public:
  OPENRIDE_COMPONENT(RectLayout)

  /// Lower-left anchor as a fraction of the parent rectangle.
  Vec2 anchorMin{0.5f, 0.5f};
  /// Upper-right anchor; equal anchors give a fixed size, apart ones stretch.
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of this rectangle that the anchored position places (0..1).
  Vec2 pivot{0.5f, 0.5f};
  /// Pivot offset from the anchors' reference point (canvas units).
  Vec2 anchoredPosition{0, 0};
  /// Size added to the distance between the anchors (canvas units).
  Vec2 extraSize{100, 100};

  template <class F>
  void describe(F& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("extraSize", extraSize);
  }

  /// This rectangle in pixels inside `parent` (pixels) at `scale` pixels per canvas unit.
  Rect place(const Rect& parent, float scale) const;
  /// Where it was at the last layout pass (pixels).
  const Rect& screenRect() const { return screenRect_; }
  void setScreenRect(const Rect& r) { screenRect_ = r; }

 private:
  Rect screenRect_;
};

}  // namespace openride::gui

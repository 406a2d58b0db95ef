#pragma once
// A window onto a taller list: dragging moves the content, which shows only
// inside the list's rectangle. The vertical position is 1 at the top of the
// content and 0 at its bottom.
#include "core/gui/GuiElement.h"
#include "core/gui/RectLayout.h"
#include "core/math/Color.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class ScrollList : public GuiElement {
 public:
  OPENRIDE_COMPONENT(ScrollList)

  /// The moving child that holds the rows.
  Ref<RectLayout> content;
  /// Background; fully transparent draws nothing.
  Color backgroundColor{0, 0, 0, 0};
  Event<float> onValueChanged;

  template <class F>
  void describe(F& f) {
    f("content", content);
    f("backgroundColor", backgroundColor);
    f("onValueChanged", onValueChanged);
  }

  float verticalPosition() const { return position_; }
  /// Moves the content; raises onValueChanged when the position changes.
  void setVerticalPosition(float position);

  /// How far the content overhangs the window (pixels, 0 when it fits).
  float overhang() const;

  void onStart() override;
  void onLateUpdate() override { applyPosition(); }
  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  bool clipsChildren() const override { return true; }
  void pointerDrag(const PointerData& p) override;

 private:
  void applyPosition();
  float position_ = 1;
  float baseY_ = 0;  // the content's anchored y at the top position (canvas units)
  bool haveBase_ = false;
};

}  // namespace openride::gui

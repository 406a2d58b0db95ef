/*
 * Keeps an on/off value whose clicks go through setChecked, so listeners hear of them. The
 * interactable flag gates only the click: code can still change the value of a disabled toggle.
 */
#pragma once
// An on/off box; a click flips it.
#include "core/gui/GuiElement.h"
#include "core/math/Color.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class Toggle : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Toggle)

  bool checked = false;
  bool interactable = true;
  /// Box and tick colours.
  Color boxColor{1, 1, 1, 1};
  Color checkColor{0.1f, 0.1f, 0.1f, 1};
  Event<bool> onValueChanged;

  template <class F>
  void describe(F& f) {
    f("checked", checked);
    f("interactable", interactable);
    f("boxColor", boxColor);
    f("checkColor", checkColor);
    f("onValueChanged", onValueChanged);
  }

  /// Raises onValueChanged when the value changes.
  void setChecked(bool on);
  // Listeners hear nothing, so code can mirror an outside value into the box without setting off
  // its own handler.
  void setCheckedSilently(bool on) { checked = on; }

  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  void pointerClick(const PointerData&) override {
    if (interactable) setChecked(!checked);
  }
};

}  // namespace openride::gui

#pragma once
// A pressable element: click (released over it), and the press and release
// themselves, which hold-to-act controls (throttle, brake) need.
#include "core/gui/GuiElement.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class Button : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Button)

  /// A button that is not interactable takes presses (they don't fall through) but raises nothing.
  bool interactable = true;
  Event<> onClick;
  Event<> onPointerDown;
  Event<> onPointerUp;

  template <class F>
  void describe(F& f) {
    f("interactable", interactable);
    f("onClick", onClick);
    f("onPointerDown", onPointerDown);
    f("onPointerUp", onPointerUp);
  }

  /// Held down by some pointer right now.
  bool pressed() const { return pressCount_ > 0; }

  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  void pointerDown(const PointerData&) override;
  void pointerUp(const PointerData&) override;
  void pointerClick(const PointerData&) override;
  void onDisable() override { pressCount_ = 0; }

 private:
  int pressCount_ = 0;
};

}  // namespace openride::gui

#pragma once
// A colour chosen by hue, saturation and value: a square of saturation
// (across) and value (up) for the current hue, and a hue strip beside it.
#include "core/gui/GuiElement.h"
#include "core/math/Color.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class ColorPicker : public GuiElement {
 public:
  OPENRIDE_COMPONENT(ColorPicker)

  /// The colour shown when the picker starts.
  Color startingColor = Color::white();
  /// Fraction of the width the hue strip takes on the right.
  float hueStripWidth = 0.15f;
  Event<Color> onColorChanged;

  template <class F>
  void describe(F& f) {
    f("startingColor", startingColor);
    f("hueStripWidth", hueStripWidth);
    f("onColorChanged", onColorChanged);
  }

  Color color() const { return Color::fromHSV(h_, s_, v_, alpha_); }
  float hue() const { return h_; }
  float saturation() const { return s_; }
  float value() const { return v_; }
  /// Raises onColorChanged when the colour changes.
  void setColor(const Color& c);
  void setHSV(float h, float s, float v);

  void onCreate() override;
  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool handlesDrag() const override { return true; }
  void pointerDown(const PointerData& p) override;
  void pointerDrag(const PointerData& p) override { pick(p); }

 private:
  Rect squareRect(const Rect& r) const;
  Rect stripRect(const Rect& r) const;
  void pick(const PointerData& p);
  float h_ = 0, s_ = 0, v_ = 1, alpha_ = 1;
  bool draggingHue_ = false;
};

}  // namespace openride::gui

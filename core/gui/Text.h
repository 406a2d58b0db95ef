#pragma once
// A text label: UTF-8 text in a font, size and colour, aligned in its rectangle.
#include <string>

#include "core/gui/GuiElement.h"
#include "core/gui/TextAlign.h"
#include "core/math/Color.h"

namespace openride::gui {

class Text : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Text)

  /// UTF-8.
  std::string text;
  /// Font file (TrueType); empty uses the interface's default font.
  std::string font;
  /// Height of a line in canvas units.
  float fontSize = 24;
  Color color = Color::black();
  TextAlign alignment = TextAlign::Center;
  /// Presses land here (labels usually let them through to the button below).
  bool pressable = false;

  template <class F>
  void describe(F& f) {
    f("text", text);
    f("font", font);
    f("fontSize", fontSize);
    f("color", color);
    f("alignment", alignment);
    f("pressable", pressable);
  }

  void setText(const std::string& t) { text = t; }
  const std::string& getText() const { return text; }

  void draw(GuiDrawList& list, const Rect& rect, float scale) override {
    list.addText(rect, text, font, fontSize * scale, color, alignment);
  }
  bool takesPresses() const override { return pressable; }
};

}  // namespace openride::gui

#pragma once
// An editable text field. Its shown text (on `label`, or drawn by the
// field itself) is the value followed by the zero-width space U+200B, the end
// marker the room-name rule of the lobby browser stops at.
#include <string>

#include "core/gui/GuiElement.h"
#include "core/gui/Text.h"
#include "core/math/Color.h"
#include "core/reflect/EnumNames.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class TextInput : public GuiElement {
 public:
  OPENRIDE_COMPONENT(TextInput)

  enum class Accepts { AnyText, WholeNumber, Decimal };

  /// The value, without the end marker.
  std::string text;
  /// Longest value in code points; 0 for no limit.
  int maxLength = 0;
  Accepts accepts = Accepts::AnyText;
  bool interactable = true;
  /// The label that shows the text; without one the field draws it.
  Ref<Text> label;
  /// Shown (greyed) while the value is empty.
  std::string placeholder;
  float fontSize = 24;
  Color boxColor{1, 1, 1, 1};
  Color textColor{0, 0, 0, 1};
  Event<std::string> onValueChanged;
  Event<std::string> onEditEnded;

  template <class F>
  void describe(F& f) {
    f("text", text);
    f("maxLength", maxLength);
    f("accepts", accepts);
    f("interactable", interactable);
    f("label", label);
    f("placeholder", placeholder);
    f("fontSize", fontSize);
    f("boxColor", boxColor);
    f("textColor", textColor);
    f("onValueChanged", onValueChanged);
    f("onEditEnded", onEditEnded);
  }

  const std::string& getText() const { return text; }
  /// Replaces the value (limited and filtered like typing); raises onValueChanged when it changes.
  void setText(const std::string& value);
  void clear() { setText(""); }
  /// What the player sees: the value and the end marker.
  std::string shownText() const;
  bool focused() const { return focused_; }

  void onStart() override { refreshLabel(); }
  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  void pointerClick(const PointerData&) override;
  void keyboardFocusLost() override;
  void receiveText(const std::string& utf8) override;
  void receiveBackspace() override;
  void receiveSubmit() override;
  void onDisable() override;

 private:
  std::string filtered(const std::string& value) const;
  void refreshLabel();
  bool focused_ = false;
};

constexpr EnumNames<TextInput::Accepts, 3> describeEnum(TextInput::Accepts) {
  return {{{TextInput::Accepts::AnyText, "anyText"},
           {TextInput::Accepts::WholeNumber, "wholeNumber"},
           {TextInput::Accepts::Decimal, "decimal"}}};
}

}  // namespace openride::gui

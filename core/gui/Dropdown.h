#pragma once
// A choice among texts: a click opens the list of options above everything
// else; a click on an option selects it, a press anywhere else closes it.
#include <string>
#include <vector>

#include "core/gui/GuiElement.h"
#include "core/math/Color.h"
#include "core/reflect/Event.h"

namespace openride::gui {

class Dropdown : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Dropdown)

  std::vector<std::string> options;
  /// Index of the selected option.
  int value = 0;
  bool interactable = true;
  /// Text height in canvas units.
  float fontSize = 20;
  Color boxColor{1, 1, 1, 1};
  Color textColor{0, 0, 0, 1};
  Color highlightColor{0.75f, 0.85f, 1, 1};
  Event<int> onValueChanged;

  template <class F>
  void describe(F& f) {
    f("options", options);
    f("value", value);
    f("interactable", interactable);
    f("fontSize", fontSize);
    f("boxColor", boxColor);
    f("textColor", textColor);
    f("highlightColor", highlightColor);
    f("onValueChanged", onValueChanged);
  }

  void removeOptions();
  void appendOptions(const std::vector<std::string>& more) { options.insert(options.end(), more.begin(), more.end()); }
  /// Selects an option (clamped to the list); raises onValueChanged when it changes.
  void setValue(int index);
  void setValueSilently(int index);
  /// The selected option's text ("" with no options).
  std::string selectedText() const;
  bool isOpen() const { return open_; }
  void openList();
  void closeList();

  /// Rectangle of option `index` in the open list (pixels): rows of the box's height below it.
  Rect optionRect(int index) const;
  int optionAt(Vec2 p) const;

  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return true; }
  bool handlesPointer() const override { return true; }
  void pointerDown(const PointerData& p) override { pressedOption_ = open_ ? optionAt(p.position) : -1; }
  void pointerClick(const PointerData& p) override;
  bool popupContains(Vec2 p) const override { return open_ && optionAt(p) >= 0; }
  void drawPopup(GuiDrawList& list) override;
  void closePopup() override { open_ = false; }
  void onDisable() override { closeList(); }

 private:
  bool open_ = false;
  int pressedOption_ = -1;
};

}  // namespace openride::gui

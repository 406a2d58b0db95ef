/*
 * Keeps a selected index into a list of texts and a popup of rows to choose from. A click on the
 * closed box opens the list through GuiSystem; on the open list, the row under the press is
 * remembered and the click selects it only if released there. optionRect() places the rows for
 * both drawing and hit testing, so the two agree.
 */
#include "core/gui/Dropdown.h"

#include "core/gui/GuiSystem.h"

namespace openride::gui {

void Dropdown::removeOptions() {
  options.clear();
  value = 0;
}

void Dropdown::setValue(int index) {
  int before = value;
  setValueSilently(index);
  if (value != before) onValueChanged.invoke(value);
}

void Dropdown::setValueSilently(int index) {
  int last = static_cast<int>(options.size()) - 1;
  // With three options, 7 becomes 2 and -1 becomes 0; an empty list gives 0, which selectedText()
  // reads as "".
  value = index < 0 ? 0 : (index > last ? (last < 0 ? 0 : last) : index);
}

std::string Dropdown::selectedText() const {
  // The index is a public field and may be out of range without having passed through setValue().
  if (value < 0 || value >= static_cast<int>(options.size())) return "";
  return options[static_cast<std::size_t>(value)];
}

void Dropdown::openList() {
  if (open_ || options.empty()) return;
  open_ = true;
  if (GuiSystem* gui = GuiSystem::find()) gui->openPopup(*this);
}

void Dropdown::closeList() {
  if (!open_) return;
  open_ = false;
  if (GuiSystem* gui = GuiSystem::find()) gui->popupClosed(*this);
}

Rect Dropdown::optionRect(int index) const {
  const Rect& r = rect();
  // Screen y goes up, so rows step downwards: a box at y 100 with height 30 has row 0 at 70 and
  // row 1 at 40.
  return {r.x, r.y - r.height * static_cast<float>(index + 1), r.width, r.height};
}

int Dropdown::optionAt(Vec2 p) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    if (optionRect(i).contains(p)) return i;
  }
  return -1;
}

void Dropdown::pointerClick(const PointerData& p) {
  if (!interactable) return;
  if (!open_) {
    openList();
    return;
  }
  int released = optionAt(p.position);
  if (pressedOption_ >= 0 && released == pressedOption_) {
    // Closed before the value is set, so onValueChanged handlers already see isOpen() as false.
    closeList();
    setValue(released);
  } else if (rect().contains(p.position)) {
    closeList();  // a second click on the box closes the list
  }
  pressedOption_ = -1;
}

void Dropdown::draw(GuiDrawList& list, const Rect& r, float scale) {
  list.addRect(r, boxColor);
  Rect label{r.x + 8 * scale, r.y, r.width - 16 * scale, r.height};
  list.addText(label, selectedText(), "", fontSize * scale, textColor, TextAlign::Left);
  // The little arrow that says "this opens".
  float s = r.height * 0.2f;
  list.addDisc({r.xMax() - r.height * 0.5f, r.y + r.height * 0.5f}, s, textColor, 3);
}

void Dropdown::drawPopup(GuiDrawList& list) {
  float scale = this->scale();
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    Rect row = optionRect(i);
    list.addRect(row, i == value ? highlightColor : boxColor);
    Rect label{row.x + 8 * scale, row.y, row.width - 16 * scale, row.height};
    list.addText(label, options[static_cast<std::size_t>(i)], "", fontSize * scale, textColor, TextAlign::Left);
  }
}

}  // namespace openride::gui

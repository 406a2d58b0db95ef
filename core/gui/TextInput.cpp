/*
 * Keeps a line of text that typing, backspace and setText all change through one filter, after
 * which the label is refreshed and listeners are told. A click asks the GuiSystem for the
 * keyboard, and keyboardFocusLost ends the edit.
 */
#include "core/gui/TextInput.h"

#include "core/gui/GuiSystem.h"
#include "core/gui/Utf8.h"

namespace openride::gui {

std::string TextInput::filtered(const std::string& value) const {
  std::string out;
  std::size_t count = 0;
  for (char32_t cp : utf8::decode(value)) {
    if (cp < 0x20 || cp == 0x7F || cp == 0x200B) continue;  // control characters and our own marker
    // A minus counts only as the first character kept, so "1-2" becomes "12".
    if (accepts == Accepts::WholeNumber && !((cp >= '0' && cp <= '9') || (cp == '-' && out.empty()))) {
      continue;
    }
    // One point is kept: "-1.5.2" becomes "-1.52".
    if (accepts == Accepts::Decimal &&
        !((cp >= '0' && cp <= '9') || (cp == '-' && out.empty()) ||
          (cp == '.' && out.find('.') == std::string::npos))) {
      continue;
    }
    // Counts the characters kept, not bytes; zero or less means no limit.
    if (maxLength > 0 && count >= static_cast<std::size_t>(maxLength)) break;
    out += utf8::encode(cp);
    ++count;
  }
  return out;
}

void TextInput::setText(const std::string& value) {
  std::string next = filtered(value);
  if (next == text) {
    // Refreshed even when nothing changed, as the label may still show something else.
    refreshLabel();
    return;
  }
  text = std::move(next);
  refreshLabel();
  onValueChanged.invoke(text);
}

std::string TextInput::shownText() const { return text + utf8::kEndMarker; }

void TextInput::refreshLabel() {
  if (Text* shown = label.get()) shown->setText(shownText());
}

void TextInput::pointerClick(const PointerData&) {
  if (!interactable) return;
  focused_ = true;
  if (GuiSystem* gui = GuiSystem::find()) gui->setKeyboardFocus(this);
}

void TextInput::receiveText(const std::string& typed) {
  if (focused_) setText(text + typed);
}

void TextInput::receiveBackspace() {
  if (!focused_ || text.empty()) return;
  // Works on a copy, so setText can see the difference and report it.
  std::string shorter = text;
  utf8::popBack(shorter);
  setText(shorter);
}

void TextInput::receiveSubmit() {
  if (!focused_) return;
  if (GuiSystem* gui = GuiSystem::find()) gui->setKeyboardFocus(nullptr);  // ends the edit through keyboardFocusLost
  else keyboardFocusLost();
}

void TextInput::keyboardFocusLost() {
  if (!focused_) return;
  // Cleared before listeners run, so one that moves the focus can't end the edit twice.
  focused_ = false;
  onEditEnded.invoke(text);
}

void TextInput::onDisable() {
  if (!focused_) return;
  if (GuiSystem* gui = GuiSystem::find()) gui->setKeyboardFocus(nullptr);
  // Covers the case without a GuiSystem, where the edit stops without onEditEnded.
  focused_ = false;
}

void TextInput::draw(GuiDrawList& list, const Rect& r, float scale) {
  list.addRect(r, boxColor);
  if (focused_) list.addRect({r.x, r.y, r.width, 2 * scale}, textColor);  // the editing underline
  if (label) return;  // the label draws itself
  Rect inner{r.x + 6 * scale, r.y, r.width - 12 * scale, r.height};
  if (text.empty() && !placeholder.empty()) {
    Color grey{textColor.r, textColor.g, textColor.b, textColor.a * 0.5f};
    list.addText(inner, placeholder, "", fontSize * scale, grey, TextAlign::Left);
  } else {
    list.addText(inner, shownText(), "", fontSize * scale, textColor, TextAlign::Left);
  }
}

}  // namespace openride::gui

#pragma once
// Base of everything drawn on a canvas and of everything that answers the
// pointer. The interface system lays elements out, draws them in order and
// routes each press to the topmost visible element under it.
#include <string>

#include "core/gui/GuiDrawList.h"
#include "core/gui/GuiRect.h"
#include "core/scene/Component.h"

namespace openride::gui {

class GuiSystem;

/// One finger (or the mouse) as an element sees it.
struct PointerData {
  int pointerId = 0;
  Vec2 position;       // pixels
  Vec2 pressPosition;  // where it went down
  Vec2 delta;          // since the last event for this pointer
  Rect rect;           // the element's rectangle at the press (pixels)
  float scale = 1;     // pixels per canvas unit
};

class GuiElement : public Component {
 public:
  /// Draws into `list` inside `rect` (pixels); `scale` is pixels per canvas unit.
  virtual void draw(GuiDrawList& /*list*/, const Rect& /*rect*/, float /*scale*/) {}
  /// Whether presses can land on it (a picture that blocks what is behind it, a button).
  virtual bool takesPresses() const { return false; }
  /// Whether it answers the pointer; a press on a target that doesn't goes up to its parents.
  virtual bool handlesPointer() const { return false; }
  /// Children are drawn and pressed only inside this element's rectangle.
  virtual bool clipsChildren() const { return false; }
  /// Wants the pointer's movement; a drag that starts on a plain button goes to
  /// the nearest parent that does (a scroll list under its rows).
  virtual bool handlesDrag() const { return false; }

  // A pop-up (an open dropdown list) lies above every canvas.
  virtual bool popupContains(Vec2 /*p*/) const { return false; }
  virtual void drawPopup(GuiDrawList& /*list*/) {}
  virtual void closePopup() {}
  /// Text typed and editing keys while this element has the keyboard.
  virtual void receiveText(const std::string& /*utf8*/) {}
  virtual void receiveBackspace() {}
  virtual void receiveSubmit() {}

  virtual void pointerDown(const PointerData&) {}
  virtual void pointerDrag(const PointerData&) {}
  virtual void pointerUp(const PointerData&) {}
  /// Released over the element that took the press.
  virtual void pointerClick(const PointerData&) {}
  /// Another element took a press while this one had the keyboard.
  virtual void keyboardFocusLost() {}

  /// This element's rectangle at the last layout (pixels).
  const Rect& rect() const { return rect_; }
  float scale() const { return scale_; }

 private:
  friend class GuiSystem;
  Rect rect_;
  float scale_ = 1;
};

}  // namespace openride::gui

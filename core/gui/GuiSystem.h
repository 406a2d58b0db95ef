#pragma once
// Lays out every canvas, routes the pointer to interface elements and builds
// the frame's draw list. A press goes to the topmost visible element under
// it that takes presses (later siblings and canvases of a higher sort order
// are on top); drags and the release go to the element that took the press;
// every finger is routed on its own. Hidden elements receive nothing.
//
// The platform calls update() in the PlatformEvents stage after it has fed
// the InputState; the renderer calls draw() in the Render stage.
#include <map>
#include <vector>

#include "core/gui/GuiDrawList.h"
#include "core/gui/GuiElement.h"
#include "core/input/InputState.h"

namespace openride {
class Engine;
}  // namespace openride

namespace openride::gui {

class GuiSystem {
 public:
  /// Registers itself as the engine's GuiSystem service.
  explicit GuiSystem(Engine& engine);
  ~GuiSystem();
  GuiSystem(const GuiSystem&) = delete;
  GuiSystem& operator=(const GuiSystem&) = delete;

  /// The current engine's interface system, or null.
  static GuiSystem* find();

  /// Lays out, then routes this frame's pointer events and typing from the engine's InputState.
  void update();
  /// Routes one pointer event (what update() does for each).
  void handlePointer(const input::PointerEvent& event);
  /// Lays out and draws every canvas, then the open pop-up.
  const GuiDrawList& draw();
  /// Computes every element's rectangle for the current screen size.
  void layout();

  /// The element a press at `p` would go to (null: nothing, or swallowed by a picture).
  GuiElement* elementAt(Vec2 p);
  /// The element that holds pointer `id` (null when none).
  GuiElement* pointerTarget(int id) const;

  // Called by the elements.
  void openPopup(GuiElement& owner);
  void popupClosed(GuiElement& owner);
  void setKeyboardFocus(GuiElement* element);
  GuiElement* keyboardFocus() const { return focus_.get(); }

  /// Pixels a press must travel before a drag goes from a button to the list under it.
  float dragThreshold = 10;

 private:
  struct Node {
    GuiElement* element;
    Rect clip;
  };
  struct Capture {
    Ref<GuiElement> target;
    Vec2 pressPosition;
    Vec2 lastPosition;
    bool handedOver = false;
  };

  Vec2 screenSize() const;
  void walk(SceneObject& object, const Rect& parent, const Rect& clip, float scale);
  GuiElement* hitTarget(Vec2 p);
  GuiElement* handlerFor(GuiElement& hit, bool needDrag) const;
  static bool live(const GuiElement* e);
  PointerData dataFor(const Capture& c, GuiElement& target, Vec2 position) const;

  Engine& engine_;
  std::vector<Node> nodes_;  // draw order
  std::map<int, Capture> captures_;
  Ref<GuiElement> popup_;
  Ref<GuiElement> focus_;
  GuiDrawList list_;
};

}  // namespace openride::gui

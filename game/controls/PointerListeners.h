#pragma once
// Connects a component to the press and release of the button on its own
// object, so a control works as soon as it sits on a button, with no wiring
// in the scene file. Call listen() at creation (presses of the very first
// frame are routed before any set-up) and again at set-up for controls added
// before their button. The listeners hold a weak handle: a destroyed control
// is simply not called.
#include "core/gui/Button.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::controls {

class PointerListeners {
 public:
  template <class C>
  void listen(C& control, void (C::*down)(), void (C::*up)()) {
    stop();
    gui::Button* b = control.object().template component<gui::Button>();
    if (!b) return;
    button_ = b;
    Ref<C> self(&control);
    downId_ = b->onPointerDown.addListener([self, down] {
      if (C* c = self.get()) (c->*down)();
    });
    upId_ = b->onPointerUp.addListener([self, up] {
      if (C* c = self.get()) (c->*up)();
    });
  }
  bool listening() const { return button_.alive(); }
  void stop() {
    if (gui::Button* b = button_.get()) {
      b->onPointerDown.removeListener(downId_);
      b->onPointerUp.removeListener(upId_);
    }
    button_.reset();
  }

 private:
  Ref<gui::Button> button_;
  int downId_ = -1;
  int upId_ = -1;
};

}  // namespace openride::controls

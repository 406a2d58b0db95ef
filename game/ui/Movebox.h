#pragma once
// Turns the sky steadily with game time, and goes back to the menu on request.
#include <string>

#include "core/scene/Component.h"

namespace openride::ui {

class Movebox : public Component {
 public:
  OPENRIDE_COMPONENT(Movebox)

  float speed = 0.5f;
  /// The sky material's float property that turns it (degrees).
  std::string propertyName = "_Rotation";

  template <class F>
  void describe(F& f) {
    f("speed", speed);
    f("propertyName", propertyName);
  }

  void onCreate() override;
  void onUpdate() override;
  /// Goes back to the menu 4 seconds later.
  void menu();
  void okmenu();
};

}  // namespace openride::ui

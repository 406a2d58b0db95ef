#pragma once
// Show and hide buttons: each binding passes the object it acts on by its
// path in the scene.
#include <string>

#include "core/scene/Component.h"

namespace openride::ui {

class AbrirFechar : public Component {
 public:
  OPENRIDE_COMPONENT(AbrirFechar)

  template <class F>
  void describe(F&) {}

  void onCreate() override;
  void showIt(SceneObject* obj);
  void hideIt(SceneObject* obj);
};

}  // namespace openride::ui

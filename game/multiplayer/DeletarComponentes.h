#pragma once
// On every peer that does not own the networked object, removes the parts
// only the owner needs (the controls, the rider's screen) from its copy.
#include <vector>

#include "core/net/NetComponent.h"
#include "core/scene/Handle.h"

namespace openride::multiplayer {

class DeletarComponentes : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(DeletarComponentes)

  std::vector<Ref<Component>> components;
  std::vector<Ref<SceneObject>> objects;

  template <class F> void describe(F& f) {
    f("components", components);
    f("objects", objects);
  }

  void onStart() override;
};

}  // namespace openride::multiplayer

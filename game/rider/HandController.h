#pragma once
// On a hand of the rider: holds every finger bone straight while a trick
// asks for an open hand.
#include <vector>

#include "core/net/NetComponent.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::rider {

class HandController : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(HandController)

  /// Every bone below the hand, each child followed by its own descendants.
  std::vector<Ref<Transform>> fingers;
  /// Set by a trick pose.
  bool isHandOpen = false;

  template <class F>
  void describe(F& f) {
    f("isHandOpen", isHandOpen);
  }

  void onCreate() override;
  /// After the animation and the rig: straight fingers win over the clip.
  void onLateUpdate() override;

  void OpenHands();
};

}  // namespace openride::rider

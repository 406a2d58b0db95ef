#pragma once
// On the rider's screen: the trick buttons choose the local rider's trick.
#include "core/scene/Component.h"

namespace openride::rider {

class ChangeTrick : public Component {
 public:
  OPENRIDE_COMPONENT(ChangeTrick)

  template <class F>
  void describe(F&) {}

  void onCreate() override;

  /// Chooses trick `value` (-1: none) on the local rider's bike.
  void SelectTrick(int value);
};

}  // namespace openride::rider

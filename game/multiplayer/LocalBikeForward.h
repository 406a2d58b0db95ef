#pragma once
// Stands in for the local rider's bike where a screen button must call one of
// its operations but the scene has no bike of its own: in a room every bike is
// spawned, so a button is bound here and the call goes to the first component
// of the local bike (fisicaBIKES::Owner) that has an operation of that name.
#include <string>
#include <vector>

#include "core/scene/Component.h"

namespace openride::multiplayer {

class LocalBikeForward : public Component {
 public:
  OPENRIDE_COMPONENT(LocalBikeForward)

  /// The operation names it passes on.
  std::vector<std::string> operations;

  template <class F> void describe(F& f) { f("operations", operations); }

  void onCreate() override;
  /// Runs `name` on the local bike; false when there is none or nothing on it has that operation.
  bool forward(const std::string& name);
};

}  // namespace openride::multiplayer

#include "game/ui/DisableAndEnable.h"

#include "core/scene/SceneObject.h"

namespace openride::ui {

// Hiding the object stops this routine, so each showing starts a fresh one.
void DisableAndEnable::onEnable() { startRoutine(hideLater()); }

Routine DisableAndEnable::hideLater() {
  co_await WaitSeconds{time};
  object().setActive(false);
}

}  // namespace openride::ui

#pragma once
// The one rule every list of models on show follows here (bikes in the
// carousel and the riding scene, outfit items in the menu and on the rider).
#include <vector>

#include "core/scene/SceneObject.h"

namespace openride::economy {

/// Hides every model of `models`, then shows model `index` (none when it is outside the list).
void showOnlyItem(const std::vector<Ref<SceneObject>>& models, int index);

}  // namespace openride::economy

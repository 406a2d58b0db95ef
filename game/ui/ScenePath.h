#pragma once
// Buttons name the object they act on by its path in the scene ("Canvas/
// MultiplayerPanel"). Panels are usually hidden when a button wants to show
// them, so the lookup reaches inactive objects too, unlike Engine::findObject.
#include <string_view>

namespace openride {
class SceneObject;
}

namespace openride::ui {

/// The object at `path` ("Root/Child/..."; a leading "/" is allowed) in the
/// active scene or among the objects kept across loads, active or not.
SceneObject* findObjectByPath(std::string_view path);

}  // namespace openride::ui

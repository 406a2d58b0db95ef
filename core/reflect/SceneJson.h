#pragma once
// The JSON side of scene and template files. Only core/reflect's own sources,
// app/ (the dump, the scenario runner) and tests include this header: every
// other layer reads and writes files through FieldCodec, ValueView and the
// JSON-free calls of SceneFiles.h and core/scene/Template.h.
#include <string>

#include <nlohmann/json.hpp>

#include "core/reflect/FieldVisitors.h"
#include "core/reflect/LoadScope.h"
#include "core/reflect/ValueView.h"
#include "core/time/Result.h"

namespace openride {

class Engine;
class Scene;
class SceneObject;
class Transform;

using Json = nlohmann::json;

inline ValueView viewOf(const Json& j) { return ValueView(&j); }
inline ValueSlot slotOf(Json& j) { return ValueSlot(&j); }
inline const Json& jsonOf(ValueView v) { return *static_cast<const Json*>(v.node()); }
inline Json& jsonOf(ValueSlot s) { return *static_cast<Json*>(s.node()); }

/// Short text of a value for messages.
std::string describeJson(const Json& j);

/// Lists and objects may nest this deep in a content file (the object tree's
/// own limit, LoadScope::kMaxDepth, takes two levels per object).
inline constexpr int kMaxJsonDepth = 4 * LoadScope::kMaxDepth;
/// Parses JSON text; errors name `path` with the line and column.
Result<Json> parseJsonText(const std::string& text, const std::string& path);
/// Parses a JSON file; the error names the path, and the line and column of a syntax error.
Result<Json> readJsonFile(const std::string& path);
/// A template file's parsed content, cached until Content::clearCache().
Result<const Json*> templateJson(const std::string& name);

/// Builds the entries of a JSON "objects" list into `scene` under `parent`.
void buildObjects(const Json& objects, Scene& scene, Transform* parent, LoadScope& scope);
/// Loads parsed scene JSON into `scene`; `file` names it in messages. Logs and returns false on errors.
bool loadSceneJson(const Json& doc, const std::string& file, Scene& scene);

/// The object and its children with every component's fields, in the file format.
Json dumpObject(const SceneObject& object, const SceneObject* copyRoot = nullptr);
/// Every root of the active and the kept scenes.
Json dumpScenes(Engine& engine);

}  // namespace openride

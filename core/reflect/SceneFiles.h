#pragma once
// Scene and template files: building objects from them, copying templates
// and live objects, the scene list, and the object-tree dump.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/reflect/LoadScope.h"
#include "core/reflect/TemplateRef.h"

namespace openride {

class Engine;
class Scene;
class SceneObject;
class Transform;

/// Where content files are found: scenes/, templates/, and the rest.
class Content {
 public:
  static void setRoot(std::string dir);
  static const std::string& root();
  /// Parses a JSON file; on failure returns nullopt and sets `error` (path, line and column).
  static std::optional<nlohmann::json> readJson(const std::string& path, std::string& error);
  /// A template file's parsed content, cached; nullptr with `error` set when missing or bad.
  static const nlohmann::json* templateJson(const std::string& name, std::string& error);
  static void clearCache();
};

/// Builds the entries of a JSON "objects" list into `scene` under `parent`.
void buildObjects(const nlohmann::json& objects, Scene& scene, Transform* parent, LoadScope& scope);

/// Loads a scene file into `scene` (call inside a construction batch); logs and returns false on errors.
bool loadSceneFile(const std::string& path, Scene& scene);
/// The same from parsed JSON; `file` names it in messages.
bool loadSceneJson(const nlohmann::json& doc, const std::string& file, Scene& scene);

/// Registers every scene named in <root>/scenes/list.json, in order (their build indices).
bool registerSceneList(Engine& engine, const std::string& contentRoot);

/// A copy of a template file at a world position and rotation, under `parent`.
/// Returns the copy's root, or nullptr (errors logged).
SceneObject* instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
SceneObject* instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
/// A copy of a live object and its children; references inside the copied
/// tree point at the copies, references outside at the same objects as before.
SceneObject* instantiate(SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
SceneObject* instantiate(SceneObject& original, Transform* parent = nullptr);

/// The object and its children with every component's fields, in the file format.
nlohmann::json dumpObject(const SceneObject& object, const SceneObject* copyRoot = nullptr);
/// Every root of the active and the kept scenes.
nlohmann::json dumpScenes(Engine& engine);

}  // namespace openride

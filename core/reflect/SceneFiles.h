#pragma once
// Scene and content files: where they are, loading a scene file, the scene
// list, and reading a content file of described fields. Template copies are
// in core/scene/Template.h; the JSON side of all of it in SceneJson.h.
#include <functional>
#include <string>

#include "core/reflect/FieldVisitors.h"
#include "core/time/Result.h"

namespace openride {

class Engine;
class Scene;

/// Where content files are found: scenes/, templates/, and the rest.
class Content {
 public:
  static void setRoot(std::string dir);
  static const std::string& root();
  /// Forgets the parsed templates (after their files changed, or a new root).
  static void clearCache();
};

/// Loads a scene file into `scene` (call inside a construction batch); logs and returns false on errors.
bool loadSceneFile(const std::string& path, Scene& scene);

/// Registers every scene named in <root>/scenes/list.json, in order (their build indices).
bool registerSceneList(Engine& engine, const std::string& contentRoot);

/// Reads a content file whose top level is an object of described fields, through
/// `describe`. The error names the file, and every bad field, "; " apart; `what`
/// ends "expects an object with ..." when the file holds something else.
Result<Done> readDescribedFile(const std::string& path, const std::function<void(FieldReader&)>& describe,
                               const std::string& what);

template <class T>
Result<Done> readDescribedFile(const std::string& path, T& value, const std::string& what) {
  return readDescribedFile(path, [&value](FieldReader& reader) { value.describe(reader); }, what);
}

}  // namespace openride

#pragma once
// A loaded scene: the objects it owns.
#include <memory>
#include <string>
#include <vector>

#include "core/scene/SceneObject.h"

namespace openride {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex)
      : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return *engine_; }

  SceneObject& createObject(std::string name, Transform* parent = nullptr);
  std::vector<SceneObject*> rootObjects() const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  /// Moves `root` and its descendants into `target`.
  void transferSubtree(SceneObject& root, Scene& target);
  /// Deletes `root` and its descendants (no lifecycle calls: the engine made them).
  void eraseSubtree(SceneObject& root) { eraseSubtrees({&root}); }
  /// Frees the subtrees of `roots` (objects of this scene) in one pass over the scene.
  void eraseSubtrees(const std::vector<SceneObject*>& roots);

  /// `root` and its descendants, parents before children.
  static std::vector<SceneObject*> subtree(SceneObject& root);

 private:
  Engine* engine_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace openride

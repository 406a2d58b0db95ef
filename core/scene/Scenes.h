#pragma once
// The scene list and scene loading. A scene is built by a builder registered
// under its name (the scene file loader registers one per file of the scene
// list; tests may register builders in code). Loads are applied at the start
// of the next frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/time/Result.h"

namespace openride {

class Engine;
class Scene;

/// Progress of an asynchronous scene load.
class SceneLoad {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  bool succeeded() const { return succeeded_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class Scenes;
  std::string name_;
  bool done_ = false;
  bool succeeded_ = false;
  float progress_ = 0;
};

class Scenes {
 public:
  /// Fills `scene` (inside a construction batch); returns false with a logged error on failure.
  using Builder = std::function<bool(Scene& scene)>;

  explicit Scenes(Engine& engine) : engine_(engine) {}

  /// Adds a scene to the build list (its index is its position) or replaces the builder of a known name.
  int add(const std::string& name, Builder builder);
  void clear();
  int count() const { return static_cast<int>(list_.size()); }
  std::optional<int> indexOf(const std::string& name) const;
  std::string nameAt(int buildIndex) const;

  /// Loads at the start of the next frame; an error if the name or index is unknown.
  Result<Done> load(const std::string& name);
  Result<Done> load(int buildIndex);
  std::shared_ptr<SceneLoad> loadAsync(const std::string& name);
  std::shared_ptr<SceneLoad> loadAsync(int buildIndex);
  /// Loads now: used at start-up and by the frame loop for a pending load (which logs its error).
  Result<Done> loadNow(const std::string& name);

  const std::string& activeName() const;
  bool hasPendingLoad() const { return pending_.has_value(); }
  /// The frame loop's stage 2.
  void applyPendingLoad();

 private:
  Result<int> findIndex(const std::string& name) const;

  struct Entry {
    std::string name;
    Builder builder;
  };
  Engine& engine_;
  std::vector<Entry> list_;
  std::optional<int> pending_;
  std::vector<std::shared_ptr<SceneLoad>> waiting_;
};

/// Static access to the running engine's scene list, as game code uses it.
struct SceneManager {
  static Result<Done> load(const std::string& name);
  static Result<Done> load(int buildIndex);
  static std::shared_ptr<SceneLoad> loadAsync(const std::string& name);
  static const std::string& activeSceneName();
};

}  // namespace openride

#pragma once
// What a file load (or a copy of a live object) keeps while it builds
// objects: where it is, the roots it made, the references still to resolve
// once every object exists, and the errors found.
#include <functional>
#include <string>
#include <vector>

namespace openride {

class SceneObject;
class Transform;

struct ReferenceFixup {
  std::string path;        // object path within the scope, e.g. "Bike/Wheels/Front"
  std::string where;       // "/Bike: fisicaBIKES: field `frontWheel`", for errors
  /// Sets the reference; returns an error text, or empty on success.
  std::function<std::string(SceneObject*)> apply;
};

class LoadScope {
 public:
  /// Deeper object trees are refused: every walk over a tree (paths, copies,
  /// the dump, destruction) recurses once per level.
  static constexpr int kMaxDepth = 256;

  explicit LoadScope(std::string file) : file_(std::move(file)) {}
  /// A template's scope: `includes` names the templates being built around it,
  /// outermost first and this one last; its roots sit `depth` levels down.
  LoadScope(std::string file, std::vector<std::string> includes, int depth)
      : file_(std::move(file)), includes_(std::move(includes)), depth_(depth) {}

  const std::string& file() const { return file_; }
  const std::vector<std::string>& includes() const { return includes_; }
  int depth() const { return depth_; }
  std::vector<SceneObject*>& roots() { return roots_; }
  void addFixup(ReferenceFixup f) { fixups_.push_back(std::move(f)); }
  /// Messages about a field read "where: field `x` message"; others "where: message".
  void error(const std::string& where, const std::string& message) {
    bool aboutField = !where.empty() && where.back() == '`';
    errors_.push_back(file_ + ": " + where + (aboutField ? " " : ": ") + message);
  }
  const std::vector<std::string>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }
  /// Object at a path of names from this scope's roots, or nullptr.
  SceneObject* resolve(const std::string& path) const;
  /// How many levels `t` sits below its root: 0 for a root.
  static int levelOf(const Transform& t);
  /// Applies every fixup, recording an error for each that resolves to nothing.
  void resolveAll();

 private:
  std::string file_;
  std::vector<std::string> includes_;
  int depth_ = 0;
  std::vector<SceneObject*> roots_;
  std::vector<ReferenceFixup> fixups_;
  std::vector<std::string> errors_;
};

}  // namespace openride

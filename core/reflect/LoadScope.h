#pragma once
// What a file load (or a copy of a live object) keeps while it builds
// objects: where it is, the roots it made, the references still to resolve
// once every object exists, and the errors found.
#include <functional>
#include <string>
#include <vector>

namespace openride {

class SceneObject;

struct ReferenceFixup {
  std::string path;        // object path within the scope, e.g. "Bike/Wheels/Front"
  std::string where;       // "/Bike: fisicaBIKES: field `frontWheel`", for errors
  /// Sets the reference; returns an error text, or empty on success.
  std::function<std::string(SceneObject*)> apply;
};

class LoadScope {
 public:
  explicit LoadScope(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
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
  /// Applies every fixup, recording an error for each that resolves to nothing.
  void resolveAll();

 private:
  std::string file_;
  std::vector<SceneObject*> roots_;
  std::vector<ReferenceFixup> fixups_;
  std::vector<std::string> errors_;
};

}  // namespace openride

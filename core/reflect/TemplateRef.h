#pragma once
// A scene-set reference to a template file (content/templates/NAME.json),
// instantiated with `instantiate(ref, position, rotation, parent)`.
#include <string>

namespace openride {

struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
};

}  // namespace openride

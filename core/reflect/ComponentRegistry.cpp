/*
 * Keeps one entry per type name in a sorted map, which also fixes the order of names(), and finds
 * components on an object by that name.
 */
#include "core/reflect/ComponentRegistry.h"

namespace openride {

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry registry;
  return registry;
}

// Adding a name again overwrites its entry in place, so a pointer obtained from find() then shows
// the new type.
void ComponentRegistry::add(ComponentType type) {
  std::string name = type.name;
  types_[name] = std::move(type);
}

const ComponentType* ComponentRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

namespace detail {
Component* findByTypeName(SceneObject& object, const std::string& typeName) {
  for (auto& c : object.components()) {
    // Components due for destruction are passed over; among several of one type, the first in the
    // object's list wins.
    if (!c->destroyRequested() && typeName == c->typeName()) return c.get();
  }
  return nullptr;
}
}  // namespace detail

}  // namespace openride

/*
 * Maps a type name to functions that create, read and write a component, so callers need not know
 * its C++ type. registerComponent() derives the entry from the class and adds it to the shared
 * registry, where find() looks it up.
 */
#pragma once
// Component types by name, for scene files, templates, copies and the dump.
// Each subsystem lists its types once:
//   void registerBikeComponents() { registerComponent<fisicaBIKES>(); ... }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/reflect/FieldVisitors.h"
#include "core/scene/Component.h"

namespace openride {

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<void(Component&, FieldReader&)> read;
  std::function<void(Component&, FieldWriter&)> write;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& instance();

  void add(ComponentType type);
  const ComponentType* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ComponentType> types_;
};

template <class T>
void registerComponent() {
  ComponentType t;
  t.name = T::kTypeName;
  t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  // Only the reader form is tested, yet describe() must accept a FieldWriter too, or the write
  // lambda will not compile.
  if constexpr (requires(T& c, FieldReader& r) { c.describe(r); }) {
    // The cast is unchecked: the component passed in must really be a T, such as one made by this
    // entry's create.
    t.read = [](Component& c, FieldReader& r) { static_cast<T&>(c).describe(r); };
    t.write = [](Component& c, FieldWriter& w) { static_cast<T&>(c).describe(w); };
  } else {
    t.read = [](Component&, FieldReader&) {};
    t.write = [](Component&, FieldWriter&) {};
  }
  ComponentRegistry::instance().add(std::move(t));
}

}  // namespace openride

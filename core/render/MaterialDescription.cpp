/*
 * Turns material descriptions into materials and keeps the named ones in one process-wide list,
 * searched by name from the front.
 */
#include "core/render/MaterialDescription.h"

namespace openride::render {

MaterialPtr MaterialDescription::build() const {
  auto m = std::make_shared<Material>(name);
  m->setColor(color);
  m->setColorProperty("_EmissionColor", emissionColor);
  if (emission) m->setKeyword("_EMISSION", true);
  m->setTexture(texture);
  for (const MaterialFloat& f : floats) m->setFloatProperty(f.name, f.value);
  return m;
}

MaterialLibrary& MaterialLibrary::instance() {
  static MaterialLibrary library;
  return library;
}

MaterialPtr MaterialLibrary::find(const std::string& name) const {
  for (const MaterialPtr& m : materials_) {
    if (m->name() == name) return m;
  }
  return nullptr;
}

MaterialPtr MaterialLibrary::get(const MaterialDescription& description) {
  // Unnamed materials bypass the list, so two identical unnamed descriptions give two separate
  // materials.
  if (description.name.empty()) return description.build();
  // An existing material wins: the rest of this description is ignored, even where its values
  // differ.
  if (MaterialPtr m = find(description.name)) return m;
  materials_.push_back(description.build());
  return materials_.back();
}

}  // namespace openride::render

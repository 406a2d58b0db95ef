/*
 * Looks up a material's named values with find, so reading an unset property gives a default and
 * never adds an entry.
 */
#include "core/render/Material.h"

namespace openride::render {

Color Material::colorProperty(const std::string& property) const {
  auto it = colors_.find(property);
  if (it != colors_.end()) return it->second;
  return property == "_Color" ? Color::white() : Color::black();
}

float Material::floatProperty(const std::string& property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

Color Material::emission() const {
  // A stored emission colour has no effect until the keyword is on.
  if (!hasKeyword("_EMISSION")) return Color{0, 0, 0, 0};
  return colorProperty("_EmissionColor");
}

}  // namespace openride::render
